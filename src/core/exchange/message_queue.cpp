/*
 * Keeps messages waiting for their turn and settles, as each is added, which older ones it
 * overtakes. Stops gather at the front, other messages join the back up to the limit, and
 * TakeFront hands them out from the front. Whatever is overtaken is appended to the caller's list,
 * while Remove and TakeAll leave reporting to their caller.
 */
#include "exchange/message_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

bool SameCamera(const OutgoingMessage& a, const OutgoingMessage& b) {
    return a.camera == b.camera && a.route == b.route;
}

}  // namespace

MessageQueue::Added MessageQueue::Add(const OutgoingMessage& message,
                                      std::vector<OutgoingMessage>& dropped) {
    if (message.kind == MessageKind::Stop) {
        const auto moves_it = [&message](const OutgoingMessage& queued) {
            return SameCamera(queued, message) && queued.MovesCamera();
        };
        // Copied out before the erase, which would otherwise destroy them unreported.
        std::copy_if(m_queue.begin(), m_queue.end(), std::back_inserter(dropped), moves_it);
        std::erase_if(m_queue, moves_it);
        const auto twin =
            std::find_if(m_queue.begin(), m_queue.end(), [&message](const OutgoingMessage& queued) {
                return queued.kind == MessageKind::Stop && SameCamera(queued, message) &&
                       queued.payload == message.payload;
            });
        if (twin != m_queue.end()) {
            // The newer stop takes over the older one's place, so repeated stops don't lengthen
            // the queue.
            dropped.push_back(std::exchange(*twin, message));
            return Added::Queued;
        }
        // A stop finds room even in a full queue: it is the one message that must never wait.
        const auto place = std::find_if(
            m_queue.begin(), m_queue.end(),
            [](const OutgoingMessage& queued) { return queued.kind != MessageKind::Stop; });
        // Goes behind the stops already waiting: with S1, M1 queued, S2 makes it S1, S2, M1.
        m_queue.insert(place, message);
        return Added::Queued;
    }
    if (message.kind == MessageKind::Motion) {
        const auto same_part =
            std::find_if(m_queue.begin(), m_queue.end(), [&message](const OutgoingMessage& queued) {
                return queued.kind == MessageKind::Motion && SameCamera(queued, message) &&
                       queued.part == message.part;
            });
        if (same_part != m_queue.end()) {
            // Swapping in place keeps the turn and the size, so this works even when the queue is
            // full.
            dropped.push_back(std::exchange(*same_part, message));
            return Added::Queued;
        }
    }
    // Stops skip this check and can push the size past the limit, hence not a plain equality.
    if (m_queue.size() >= m_limit) {
        return Added::Full;
    }
    m_queue.push_back(message);
    return Added::Queued;
}

bool MessageQueue::Remove(std::uint64_t id) {
    return std::erase_if(m_queue, [id](const OutgoingMessage& queued) { return queued.id == id; }) >
           0;
}

std::optional<OutgoingMessage> MessageQueue::TakeFront() {
    if (m_queue.empty()) {
        return std::nullopt;
    }
    OutgoingMessage front = std::move(m_queue.front());
    m_queue.pop_front();
    return front;
}

std::vector<OutgoingMessage> MessageQueue::TakeAll() {
    std::vector<OutgoingMessage> all(std::make_move_iterator(m_queue.begin()),
                                     std::make_move_iterator(m_queue.end()));
    // Moving the messages out leaves emptied elements behind, which must go too.
    m_queue.clear();
    return all;
}
