#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "exchange/outgoing_message.h"

// Messages waiting for their turn on a line or at a camera, in the one order every queue keeps
// (the serial line's writer, each answering camera's pacing):
//
// - a stop overtakes: it goes behind the stops already queued and ahead of everything else, and
//   the messages of its camera that would move it (a drive's parts, a preset recall) leave the
//   queue: nothing may start an axis after the stop;
// - the same stop message already queued for its camera is not queued twice: the newer takes its
//   place;
// - the newest drive wins: each part of it takes the place of the same part of its camera's
//   drive still queued, so that a burst of changes ends at the last without growing the queue;
// - the queue is bounded: anything else that finds it full is refused.
class MessageQueue {
public:
    explicit MessageQueue(std::size_t limit) : m_limit(limit) {}

    enum class Added { Queued, Full };
    // Takes the message in by the rules above. The messages that left the queue for it (cleared
    // by a stop, or whose place it took) are added to dropped, for whoever must say what became
    // of them.
    Added Add(const OutgoingMessage& message, std::vector<OutgoingMessage>& dropped);
    // A message that had left the queue goes back to its front (it must go again first).
    void PutBack(const OutgoingMessage& message) { m_queue.push_front(message); }
    // Takes the message with the id out of the queue; false when it is not there.
    bool Remove(std::uint64_t id);
    // The front message, taken off the queue; nothing when it is empty.
    std::optional<OutgoingMessage> TakeFront();
    // Every message, in order, and the queue empty.
    std::vector<OutgoingMessage> TakeAll();

    bool Empty() const { return m_queue.empty(); }
    std::size_t Size() const { return m_queue.size(); }
    const std::deque<OutgoingMessage>& Messages() const { return m_queue; }

private:
    std::size_t m_limit;
    std::deque<OutgoingMessage> m_queue;
};
