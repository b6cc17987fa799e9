#include "termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include <QSocketNotifier>

namespace {

// The pair's ends, for the handler, which can reach nothing else; set once, before the handler
// is installed, and left open for the process.
std::array<int, 2>& Pair() {
    static std::array<int, 2> pair{-1, -1};
    return pair;
}

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

void Handle(int signal_number) {
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    // A full pair drops the byte: a signal is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(Pair()[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (Pair()[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Pair().data()) != 0) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(Pair()[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::Read);
    struct sigaction action {};
    action.sa_handler = &Handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : kSignals) {
        ::sigaction(signal_number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kSignals) {
        ::sigaction(signal_number, &action, nullptr);
    }
}

void TerminationSignals::Read() {
    unsigned char byte = 0;
    while (::read(Pair()[1], &byte, 1) == 1) {
        emit Received(byte);
    }
}
