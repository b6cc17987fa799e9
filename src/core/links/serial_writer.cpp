/*
 * Drains a queue of messages to a file descriptor on one background thread, a frame at a time.
 * Enqueue adds under the mutex and wakes Run, which takes the front message and writes it with the
 * mutex released, so callers do not wait out a write. The write loops read the atomic m_cancel
 * without the mutex; Detach and the destructor raise it to cut a write short. Attach has to come
 * before Enqueue, which refuses while no descriptor is set.
 */
#include "links/serial_writer.h"

#include <algorithm>

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "links/serial_line.h"
#include "links/serial_write.h"
#include "log_categories.h"

namespace {

#ifdef Q_OS_UNIX

// How long one wait for the line may last before the writer looks whether it should give up.
constexpr int kWaitStepMs = 20;

// The line as a file descriptor opened without blocking. Every wait is in short steps, so that
// a line that stopped taking bytes is given up as soon as the window's thread asks.
class DescriptorLine final : public SerialLine {
public:
    DescriptorLine(int fd, const std::atomic<bool>& cancel) : m_fd(fd), m_cancel(cancel) {}

    void SetRts(bool high) override {
        int bit = TIOCM_RTS;
        // A pseudo-terminal has no RTS line and refuses; that is fine.
        static_cast<void>(::ioctl(m_fd, high ? TIOCMBIS : TIOCMBIC, &bit));
    }

    WriteStart StartWrite(const WireFrame& frame) override {
        std::size_t done = 0;
        while (done < frame.size()) {
            if (m_cancel) {
                return WriteStart::Failed;
            }
            // The driver may take only part of the frame: if 3 of 7 bytes go in, done becomes 3
            // and the next call offers the remaining 4.
            const ssize_t wrote = ::write(m_fd, frame.data() + done, frame.size() - done);
            if (wrote > 0) {
                done += static_cast<std::size_t>(wrote);
                continue;
            }
            if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return WriteStart::Failed;
            }
            pollfd writable{m_fd, POLLOUT, 0};
            // The result is not needed, since write is tried again either way; the bound limits
            // how long a raised m_cancel goes unnoticed.
            static_cast<void>(::poll(&writable, 1, kWaitStepMs));
        }
        return WriteStart::Pending;
    }

    bool WaitUntilWritten() override {
        // The driver's queue first, in steps that can be given up; tcdrain then waits only for
        // the UART itself, which always finishes without flow control.
        for (;;) {
            int queued = 0;
            if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0) {
                break;
            }
            if (m_cancel) {
                return false;
            }
            pollfd nothing{-1, 0, 0};
            static_cast<void>(::poll(&nothing, 0, 1));
        }
        // ENOTTY means the descriptor is no terminal and has nothing to drain, so the frame counts
        // as written.
        return ::tcdrain(m_fd) == 0 || errno == ENOTTY;
    }

private:
    int m_fd;
    const std::atomic<bool>& m_cancel;
};

#endif

}  // namespace

// Run uses the mutex, queue and flags at once, so m_thread must stay the last member declared.
SerialWriter::SerialWriter(Told told) : m_told(std::move(told)), m_thread([this] { Run(); }) {}

// Run clears m_cancel only after seeing m_quit unset under this same mutex, so it cannot undo the
// cancel raised here. Messages still queued are discarded without being told.
SerialWriter::~SerialWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_cancel = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialWriter::Attach(int fd, std::chrono::milliseconds settle_pause) {
    {
        const std::lock_guard lock(m_mutex);
        m_fd = fd;
        m_settle_pause = settle_pause;
    }
    m_wake.notify_all();
}

std::vector<OutgoingMessage> SerialWriter::Detach() {
    std::unique_lock lock(m_mutex);
    m_fd = -1;
    m_cancel = true;
    m_idle.wait(lock, [this] { return !m_writing; });
    std::vector<OutgoingMessage> unsent;
    // The interrupted message goes ahead of the queue: with A being written and B, C waiting, the
    // result is A, B, C, or B, C if A still got out.
    unsent.swap(m_unsent);
    for (OutgoingMessage& queued : m_queue.TakeAll()) {
        unsent.push_back(std::move(queued));
    }
    return unsent;
}

bool SerialWriter::Enqueue(const OutgoingMessage& message) {
    // Filled under the mutex but told after its release, so the callback may call back into the
    // writer. Here it runs on the caller's thread.
    std::vector<OutgoingMessage> dropped;
    {
        const std::lock_guard lock(m_mutex);
        if (m_fd < 0 || message.Frame() == nullptr ||
            m_queue.Add(message, dropped) == MessageQueue::Added::Full) {
            return false;
        }
    }
    m_wake.notify_all();
    if (m_told) {
        for (const OutgoingMessage& gone : dropped) {
            m_told(gone, {Transport::Delivery::Fate::Dropped, {}});
        }
    }
    return true;
}

bool SerialWriter::WaitUntilIdle(std::chrono::milliseconds bound) {
    std::unique_lock lock(m_mutex);
    // Run takes a message off the queue before writing it, so an empty queue alone could mean a
    // frame is still going out.
    return m_idle.wait_for(lock, bound, [this] { return m_queue.Empty() && !m_writing; });
}

std::size_t SerialWriter::QueuedFrames() const {
    const std::lock_guard lock(m_mutex);
    return m_queue.Size();
}

std::chrono::steady_clock::duration SerialWriter::CurrentWriteTime() const {
    const std::lock_guard lock(m_mutex);
    return m_writing ? std::chrono::steady_clock::now() - m_write_started
                     : std::chrono::steady_clock::duration::zero();
}

void SerialWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || (m_fd >= 0 && !m_queue.Empty()); });
        if (m_quit) {
            return;
        }
        m_writing = m_queue.TakeFront();
        m_write_started = std::chrono::steady_clock::now();
        // Clears what an earlier Detach left raised. Under the mutex, a new Detach comes either
        // before the take, which then does not happen, or after this line, and its cancel holds.
        m_cancel = false;
        const int fd = m_fd;
        const std::chrono::milliseconds settle_pause = m_settle_pause;
        const OutgoingMessage message = *m_writing;
        lock.unlock();
        const bool written = WriteOne(fd, *message.Frame(), settle_pause);
        lock.lock();
        const bool given_up = !written && m_cancel;
        if (given_up) {
            m_unsent.push_back(message);
        } else if (!written) {
            qCWarning(LinkLogCategory, "The serial line did not take a frame of %zu byte(s)",
                      message.Frame()->size());
        }
        m_writing.reset();
        // Detach waits only for the current write, so it must be woken even when messages remain
        // queued.
        if (m_queue.Empty() || m_fd < 0) {
            m_idle.notify_all();
        }
        if (!given_up && m_told) {
            lock.unlock();
            m_told(message, written
                                ? Transport::Delivery{}
                                : Transport::Delivery{Transport::Delivery::Fate::Failed,
                                                      QStringLiteral("the line did not take it")});
            lock.lock();
        }
    }
}

bool SerialWriter::WriteOne(int fd, const WireFrame& frame,
                            std::chrono::milliseconds settle_pause) {
#ifdef Q_OS_UNIX
    DescriptorLine line(fd, m_cancel);
    ThreadSleepPause pause;
    return WriteFrameWithRts(line, frame, settle_pause, pause);
#else
    static_cast<void>(fd);
    static_cast<void>(frame);
    static_cast<void>(settle_pause);
    return false;
#endif
}
