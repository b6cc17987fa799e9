// The keypad through its real widget path: a synthesized press on "Left" to the datagram on a
// loopback listener, beside a bare sendto of the same 7 bytes; and, with --startup, the time
// from the program's start to its first shown keypad window and the peak memory.
// Loopback only: every endpoint is 127.0.0.1. Run it under xvfb-run (or any display).
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "bench_stats.h"
#include "bench_support.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "settings/settings_store.h"
#include "station.h"
#include "widgets/icon_button.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto process_start = Clock::now();
    const bool startup_only = argc > 1 && QByteArray(argv[1]) == "--startup";
    if (argc > 1 && QByteArray(argv[1]) == "--startup-runs") {
        // Starts this program again per run, so that each start is a fresh process.
        std::vector<std::chrono::nanoseconds> runs;
        for (int run = 0; run < 20; ++run) {
            int pipe_fds[2];
            if (::pipe(pipe_fds) != 0) {
                return 1;
            }
            const auto started = Clock::now();
            const pid_t child = ::fork();
            if (child == 0) {
                ::dup2(pipe_fds[1], STDOUT_FILENO);
                ::execl("/proc/self/exe", argv[0], "--startup", static_cast<char*>(nullptr));
                _exit(127);
            }
            ::close(pipe_fds[1]);
            char line[256] = {};
            const ssize_t got = ::read(pipe_fds[0], line, sizeof line - 1);
            runs.push_back(Clock::now() - started);
            ::close(pipe_fds[0]);
            ::waitpid(child, nullptr, 0);
            if (run == 0 && got > 0) {
                std::printf("first run reported: %s", line);
            }
        }
        const LatencySummary summary = Summarise(runs);
        std::printf(
            "start to first shown window, fresh process, 20 runs: median %.1f ms, "
            "max %.1f ms\n",
            summary.median_us / 1000, summary.max_us / 1000);
        return 0;
    }

    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    store.WriteDefaultSettings(station.settings);
    quint16 port = 0;
    const int listener = LoopbackListener(port);
    station.settings.IPPort = port;
    station.settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    station.ApplySavedSettings();
    KeypadWindow keypad(station, store);
    keypad.show();
    if (!QTest::qWaitForWindowExposed(&keypad)) {
        std::fprintf(stderr, "the keypad was not shown\n");
        return 1;
    }
    const auto shown = Clock::now();
    if (startup_only) {
        std::printf("shown after %.1f ms, peak memory %ld KiB\n",
                    Milliseconds(shown - process_start), PeakKilobytes());
        return 0;
    }
    // Let the links open (the listener holds the port, so the link's own receiver is refused).
    QTest::qWait(1000);

    auto* left = FindControl<IconButton>(keypad, keypad_ids::kLeft);
    std::uint8_t datagram[64];
    std::vector<std::chrono::nanoseconds> press_samples;
    const int presses = 2000;
    for (int i = 0; i < presses; ++i) {
        const auto before = Clock::now();
        QTest::mousePress(left, Qt::LeftButton);
        const ssize_t got = ::recv(listener, datagram, sizeof datagram, 0);
        const auto after = Clock::now();
        QTest::mouseRelease(left, Qt::LeftButton);
        ::recv(listener, datagram, sizeof datagram, 0);  // the stop frame
        if (got == 7) {
            press_samples.push_back(after - before);
        }
    }

    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(port);
    const CommandFrame frame = BuildMotionFrame(Motion::Left, 1, 49);
    std::vector<std::chrono::nanoseconds> bare_samples;
    for (int i = 0; i < presses; ++i) {
        const auto before = Clock::now();
        ::sendto(sender, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target);
        const ssize_t got = ::recv(listener, datagram, sizeof datagram, 0);
        if (got == 7) {
            bare_samples.push_back(Clock::now() - before);
        }
    }

    const LatencySummary press = Summarise(press_samples);
    const LatencySummary bare = Summarise(bare_samples);
    std::printf("press on Left to datagram, %zu presses: median %.1f us, p99 %.1f us\n",
                press_samples.size(), press.median_us, press.p99_us);
    std::printf("bare sendto to datagram, %zu sends: median %.1f us, p99 %.1f us\n",
                bare_samples.size(), bare.median_us, bare.p99_us);
    std::printf("peak memory after %d presses: %ld KiB\n", presses, PeakKilobytes());
    return 0;
}
