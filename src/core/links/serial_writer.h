#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "exchange/message_queue.h"
#include "links/transport.h"

// Writes messages to a serial line on a thread of its own, so that a slow line, an adapter that
// stalls or a peer that stops reading never holds the window's thread. Each message is written
// with RTS cleared around it and the settle pause after it, in the order of the queue, which
// follows the one rule of every queue (message_queue.h): a stop overtakes and clears what would
// move its camera, the newest drive wins, and the queue is bounded.
//
// The line is a file descriptor the window's thread opened (a QSerialPort's handle); Detach()
// returns it, with whatever had not gone out, before that thread closes it.
class SerialWriter {
public:
    // At 2400 bit/s 64 frames are two seconds of line: a queue this deep means the line has
    // stopped taking frames, not that the operator is fast.
    static constexpr std::size_t kQueueLimit = 64;

    // Told on the writer's thread of every message that left the queue: written, failed to
    // write, or dropped from the queue for a newer one.
    using Told = std::function<void(const OutgoingMessage&, const Transport::Delivery&)>;

    explicit SerialWriter(Told told = {});
    ~SerialWriter();

    SerialWriter(const SerialWriter&) = delete;
    SerialWriter& operator=(const SerialWriter&) = delete;

    // Writes to this descriptor from now on, with this settle pause after each frame.
    void Attach(int fd, std::chrono::milliseconds settle_pause);
    // Stops writing: a message being written is given up at once (RTS is set again), and the
    // messages that did not go out are returned, in queue order. The descriptor is not touched
    // again after this returns.
    std::vector<OutgoingMessage> Detach();
    // Queues a message that holds a frame; false when no line is attached or the queue is full.
    // The messages it takes the place of are told as dropped.
    bool Enqueue(const OutgoingMessage& message);
    // Waits until the queue is empty and nothing is being written, at most for the bound; true
    // when it emptied.
    bool WaitUntilIdle(std::chrono::milliseconds bound);
    std::size_t QueuedFrames() const;
    // How long the message being written has been at it; zero when none is.
    std::chrono::steady_clock::duration CurrentWriteTime() const;

private:
    void Run();
    bool WriteOne(int fd, const WireFrame& frame, std::chrono::milliseconds settle_pause);

    Told m_told;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    MessageQueue m_queue{kQueueLimit};
    std::optional<OutgoingMessage> m_writing;
    std::chrono::steady_clock::time_point m_write_started;
    // Messages given up in the middle of their write, for Detach to return.
    std::vector<OutgoingMessage> m_unsent;
    int m_fd = -1;
    std::chrono::milliseconds m_settle_pause{30};
    std::atomic<bool> m_cancel{false};
    bool m_quit = false;
    std::thread m_thread;
};
