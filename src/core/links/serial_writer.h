#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "protocol/wire_frame.h"

// Writes frames to a serial line on a thread of its own, so that a slow line, an adapter that
// stalls or a peer that stops reading never holds the window's thread. Each frame is written
// with RTS cleared around it and the settle pause after it, in the order of the queue:
//
// - a stop goes ahead of queued frames of other cameras (other stops excepted), and right after
//   its own camera's motion if that is still queued;
// - a newer motion for a camera replaces its motion still queued (unless a stop follows that
//   one), and a stop already queued last for a camera is not queued twice;
// - the queue is bounded: a frame that finds it full is refused.
//
// The line is a file descriptor the window's thread opened (a QSerialPort's handle); Detach()
// returns it, with whatever had not gone out, before that thread closes it.
class SerialWriter {
public:
    // At 2400 bit/s 64 frames are two seconds of line: a queue this deep means the line has
    // stopped taking frames, not that the operator is fast.
    static constexpr std::size_t kQueueLimit = 64;

    // Told on the writer's thread after each frame: whether it left the port.
    using Written = std::function<void(const WireFrame&, bool)>;

    explicit SerialWriter(Written written = {});
    ~SerialWriter();

    SerialWriter(const SerialWriter&) = delete;
    SerialWriter& operator=(const SerialWriter&) = delete;

    // Writes to this descriptor from now on, with this settle pause after each frame.
    void Attach(int fd, std::chrono::milliseconds settle_pause);
    // Stops writing: a frame being written is given up at once (RTS is set again), and the
    // frames that did not go out are returned, in queue order. The descriptor is not touched
    // again after this returns.
    std::vector<WireFrame> Detach();
    // Queues a frame; false when no line is attached or the queue is full.
    bool Enqueue(const WireFrame& frame, int camera, bool is_stop, bool is_motion);
    // Waits until the queue is empty and nothing is being written, at most for the bound; true
    // when it emptied.
    bool WaitUntilIdle(std::chrono::milliseconds bound);
    std::size_t QueuedFrames() const;
    // How long the frame being written has been at it; zero when none is.
    std::chrono::steady_clock::duration CurrentWriteTime() const;

private:
    struct Queued {
        WireFrame frame;
        int camera = -1;
        bool is_stop = false;
        bool is_motion = false;
    };

    void Run();
    bool WriteOne(int fd, const WireFrame& frame, std::chrono::milliseconds settle_pause);

    Written m_written;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Queued> m_queue;
    std::optional<Queued> m_writing;
    std::chrono::steady_clock::time_point m_write_started;
    // Frames given up in the middle of their write, for Detach to return.
    std::vector<WireFrame> m_unsent;
    int m_fd = -1;
    std::chrono::milliseconds m_settle_pause{30};
    std::atomic<bool> m_cancel{false};
    bool m_quit = false;
    std::thread m_thread;
};
