#include "exit_signals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr std::array<int, 3> kExitSignals{SIGTERM, SIGINT, SIGHUP};

// The one thing a signal handler may reach: the pipe's writing end, set before the handlers are
// installed and cleared after they are taken away. A signal handler can be given no argument.
volatile std::sig_atomic_t g_signal_pipe = -1;

void WriteSignal(int signal) {
    const int saved_errno = errno;
    const int fd = g_signal_pipe;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        // Nothing else is safe here; a full pipe already holds a signal to act on.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

ExitSignals::ExitSignals(QObject* parent) : QObject(parent) {
    std::array<int, 2> ends{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends.data()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_read_end = ends[0];
    m_write_end = ends[1];
    g_signal_pipe = m_write_end;
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kExitSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    m_notifier = new QSocketNotifier(m_read_end, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ExitSignals::Read);
}

ExitSignals::~ExitSignals() {
    if (m_read_end < 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kExitSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    g_signal_pipe = -1;
    ::close(m_read_end);
    ::close(m_write_end);
}

void ExitSignals::Read() {
    unsigned char signal = 0;
    while (::read(m_read_end, &signal, 1) == 1) {
        emit Received(signal);
    }
}

#else

// Elsewhere the console's and the session's ends come as window messages Qt already turns into
// a close.
ExitSignals::ExitSignals(QObject* parent) : QObject(parent) {}
ExitSignals::~ExitSignals() = default;
void ExitSignals::Read() {}

#endif
