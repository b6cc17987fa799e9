// The keypad in process, its events synthesized: QTest's mouse press on "Left" is handed to the
// key directly, with no X server and no event queue in between (bench_real_x times real clicks
// through X). It times the press to the datagram on a loopback listener, beside a bare sendto of
// the same 7 bytes; a camera change (what Ctrl+Right does, without the key); and, with
// --startup-runs, where the time goes from a fresh process's start to its first painted keypad
// and to the first synthesized press that reaches the camera, with the peak memory. The presses
// run twice, with the traffic monitor closed and open, the traffic log taking every frame as the
// application's does; another figure is what the tap and the log cost per frame on their own.
// Loopback only: every endpoint is 127.0.0.1. Run it under xvfb-run (or any display).
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "bench_stats.h"
#include "bench_support.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "monitor/traffic_monitor_window.h"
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

// The moments of one start, from the process's start, in milliseconds.
struct StartPhases {
    double application = 0;  // Qt and the display connection ready
    double settings = 0;     // settings written and loaded, endpoint table built
    double window = 0;       // the keypad built: template, icons drawn from their SVG files
    double painted = 0;      // the first keypad frame painted and sent to the display
    double pressed = 0;      // a press right after that reached the camera (links open by then)
};

constexpr int kStartRuns = 20;

// Runs this program again per start, so that each start is a fresh process, and summarises.
int StartupRuns(const char* program) {
    std::vector<StartPhases> runs;
    for (int run = 0; run < kStartRuns; ++run) {
        int pipe_fds[2];
        if (::pipe(pipe_fds) != 0) {
            return 1;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pipe_fds[1], STDOUT_FILENO);
            ::execl("/proc/self/exe", program, "--startup", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(pipe_fds[1]);
        char line[256] = {};
        const ssize_t got = ::read(pipe_fds[0], line, sizeof line - 1);
        ::close(pipe_fds[0]);
        ::waitpid(child, nullptr, 0);
        StartPhases phases;
        long peak = 0;
        if (got <= 0 ||
            std::sscanf(line, "%lf %lf %lf %lf %lf %ld", &phases.application, &phases.settings,
                        &phases.window, &phases.painted, &phases.pressed, &peak) != 6) {
            std::fprintf(stderr, "run %d reported nothing\n", run);
            return 1;
        }
        if (run == 0) {
            std::printf("peak memory of the first run: %ld KiB\n", peak);
        }
        runs.push_back(phases);
    }
    const auto summary = [&](double StartPhases::*phase) {
        std::vector<std::chrono::nanoseconds> samples;
        samples.reserve(runs.size());
        for (const StartPhases& run : runs) {
            samples.emplace_back(static_cast<long long>(run.*phase * 1e6));
        }
        return Summarise(samples);
    };
    const struct {
        const char* name;
        double StartPhases::*phase;
    } rows[] = {{"application ready", &StartPhases::application},
                {"settings loaded", &StartPhases::settings},
                {"keypad built", &StartPhases::window},
                {"first frame painted", &StartPhases::painted},
                {"synthesized press at camera", &StartPhases::pressed}};
    std::printf("from process start, %d fresh processes (median / max, ms):\n", kStartRuns);
    for (const auto& row : rows) {
        const LatencySummary s = summary(row.phase);
        std::printf("  %-28s %7.1f / %7.1f\n", row.name, s.median_us / 1000, s.max_us / 1000);
    }
    return 0;
}

constexpr int kPresses = 2000;

// The first frame is on the display once the paint that drew it has returned; a press made right
// then is handled as soon as the keypad is free, after its links opened. Prints the phases and
// the peak memory on one line for StartupRuns.
int TimeOneStart(QApplication& app, KeypadWindow& keypad, IconButton* left, int listener,
                 StartPhases& phases, const std::function<double()>& since_start) {
    bool painted = false;
    std::uint8_t datagram[64];
    QObject::connect(&keypad, &KeypadWindow::LinksOpened, &keypad, [&] {
        QTest::mousePress(left, Qt::LeftButton);
        if (::recv(listener, datagram, sizeof datagram, 0) == 7) {
            phases.pressed = since_start();
        }
        QTest::mouseRelease(left, Qt::LeftButton);
        app.quit();
    });
    class FirstPaint : public QObject {
    public:
        explicit FirstPaint(std::function<void()> painted) : m_painted(std::move(painted)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && m_painted) {
                QTimer::singleShot(0, std::exchange(m_painted, {}));
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> m_painted;
    } first_paint([&] {
        painted = true;
        phases.painted = since_start();
    });
    keypad.installEventFilter(&first_paint);
    keypad.show();
    app.exec();
    std::printf("%.1f %.1f %.1f %.1f %.1f %ld\n", phases.application, phases.settings,
                phases.window, phases.painted, phases.pressed, PeakKilobytes());
    return painted && phases.pressed > 0 ? 0 : 1;
}

// To the datagram, and until the press has been handled (the tap reports after the send).
struct PressSamples {
    std::vector<std::chrono::nanoseconds> to_datagram;
    std::vector<std::chrono::nanoseconds> handled;
};

PressSamples RunPresses(IconButton* left, int listener) {
    std::uint8_t datagram[64];
    PressSamples samples;
    for (int i = 0; i < kPresses; ++i) {
        const auto before = Clock::now();
        QTest::mousePress(left, Qt::LeftButton);
        const auto handled = Clock::now();
        const ssize_t got = ::recv(listener, datagram, sizeof datagram, 0);
        const auto after = Clock::now();
        QTest::mouseRelease(left, Qt::LeftButton);
        ::recv(listener, datagram, sizeof datagram, 0);  // the stop frame
        if (got == 7) {
            samples.to_datagram.push_back(after - before);
            samples.handled.push_back(handled - before);
        }
        // The monitor's refresh runs between presses, as it would between an operator's.
        QCoreApplication::processEvents();
    }
    return samples;
}

// The tap and the log alone, over a full log: microseconds per frame.
double TapMicroseconds(TrafficLog& traffic) {
    WireEvent event;
    event.link = QStringLiteral("udp 127.0.0.1:6000");
    event.frame = BuildMotionFrame(Motion::Left, 1, 49);
    WireTap tap;
    tap.Watch([&traffic](const WireEvent& seen) { traffic.Add(seen); });
    const int taps = 100000;
    const auto tap_start = Clock::now();
    for (int i = 0; i < taps; ++i) {
        event.time = std::chrono::system_clock::now();
        tap.Report(event);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - tap_start).count() / taps;
}

// A bare sendto of the same 7 bytes to the listener, for comparison.
std::vector<std::chrono::nanoseconds> BareSendSamples(quint16 port, int listener) {
    std::uint8_t datagram[64];
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(port);
    const CommandFrame frame = BuildMotionFrame(Motion::Left, 1, 49);
    std::vector<std::chrono::nanoseconds> samples;
    for (int i = 0; i < kPresses; ++i) {
        const auto before = Clock::now();
        ::sendto(sender, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target);
        const ssize_t got = ::recv(listener, datagram, sizeof datagram, 0);
        if (got == 7) {
            samples.push_back(Clock::now() - before);
        }
    }
    return samples;
}

// A camera change as Ctrl+Right and Ctrl+Left make it, in turn, so that the camera moves
// between 1 and 2: the old camera's stop if it moved (it does not here), the send socket
// pointed at the new camera's endpoint, and the keypad's fields refreshed.
std::vector<std::chrono::nanoseconds> CameraChangeSamples(Station& station) {
    std::vector<std::chrono::nanoseconds> samples;
    for (int i = 0; i < kPresses; ++i) {
        const auto before = Clock::now();
        station.SelectNextDevice(i % 2 == 0 ? 1 : -1);
        samples.push_back(Clock::now() - before);
    }
    return samples;
}

struct PressFigures {
    PressSamples closed;
    PressSamples open;
    int rows_shown = 0;
    double tap_us = 0;
    std::vector<std::chrono::nanoseconds> bare;
    std::vector<std::chrono::nanoseconds> change;
};

void PrintFigures(const PressFigures& figures) {
    const std::vector<std::chrono::nanoseconds>& press_samples = figures.closed.to_datagram;
    const LatencySummary press = Summarise(press_samples);
    const LatencySummary bare = Summarise(figures.bare);
    const LatencySummary change = Summarise(figures.change);
    std::printf(
        "synthesized Qt press (QTest, no X server) on Left to datagram, %zu presses: median "
        "%.1f us, p99 %.1f us\n",
        press_samples.size(), press.median_us, press.p99_us);
    for (const auto& [name, samples] :
         {std::pair{"closed", &figures.closed}, std::pair{"open  ", &figures.open}}) {
        const LatencySummary datagram_summary = Summarise(samples->to_datagram);
        const LatencySummary handled_summary = Summarise(samples->handled);
        std::printf(
            "synthesized, monitor %s: to datagram median %.1f us, p99 %.1f us; press handled "
            "median %.1f us, p99 %.1f us\n",
            name, datagram_summary.median_us, datagram_summary.p99_us, handled_summary.median_us,
            handled_summary.p99_us);
    }
    std::printf("monitor rows after the open run: %d; tap and log alone: %.2f us per frame\n",
                figures.rows_shown, figures.tap_us);
    std::printf("bare sendto to datagram, %zu sends: median %.1f us, p99 %.1f us\n",
                figures.bare.size(), bare.median_us, bare.p99_us);
    std::printf(
        "camera change (Station::SelectNextDevice, in process), %zu changes: median %.1f us, "
        "p99 %.1f us\n",
        figures.change.size(), change.median_us, change.p99_us);
    std::printf("peak memory after %d presses: %ld KiB\n", kPresses, PeakKilobytes());
}

// The presses with the monitor closed and open, then the figures beside them.
int TimePresses(Station& station, SettingsStore& store, KeypadWindow& keypad, IconButton* left,
                int listener, quint16 port) {
    keypad.show();
    if (!QTest::qWaitForWindowExposed(&keypad)) {
        std::fprintf(stderr, "the keypad was not shown\n");
        return 1;
    }
    // Let the links open (the listener holds the port, so the link's own receiver is refused).
    QTest::qWait(1000);

    TrafficLog traffic;
    station.WatchWire([&traffic](const WireEvent& event) { traffic.Add(event); });
    TrafficMonitorWindow monitor(traffic, station.settings.PelcoPAddressBase, store, &keypad);
    PressFigures figures;
    figures.closed = RunPresses(left, listener);
    monitor.ShowRaised();
    if (!QTest::qWaitForWindowExposed(&monitor)) {
        std::fprintf(stderr, "the monitor was not shown\n");
        return 1;
    }
    figures.open = RunPresses(left, listener);
    figures.rows_shown = monitor.Model().rowCount();
    monitor.hide();
    figures.tap_us = TapMicroseconds(traffic);
    figures.bare = BareSendSamples(port, listener);
    figures.change = CameraChangeSamples(station);
    PrintFigures(figures);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto process_start = Clock::now();
    if (argc > 1 && QByteArray(argv[1]) == "--startup-runs") {
        return StartupRuns(argv[0]);
    }
    const bool startup_only = argc > 1 && QByteArray(argv[1]) == "--startup";
    StartPhases phases;
    const std::function<double()> since_start = [&] {
        return Milliseconds(Clock::now() - process_start);
    };

    QApplication app(argc, argv);
    phases.application = since_start();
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
    phases.settings = since_start();
    KeypadWindow keypad(station, store);
    phases.window = since_start();
    auto* left = FindControl<IconButton>(keypad, keypad_ids::kLeft);
    if (startup_only) {
        return TimeOneStart(app, keypad, left, listener, phases, since_start);
    }
    return TimePresses(station, store, keypad, left, listener, port);
}
