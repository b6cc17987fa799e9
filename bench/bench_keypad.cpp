// The keypad in process, its events synthesized: QTest's mouse press on "Left" is handed to the
// key directly, with no X server and no event queue in between (bench_real_x times real clicks
// through X). It times the press to the datagram on a loopback listener, beside a bare sendto of
// the same 7 bytes; a camera change (what Ctrl+Right does, without the key); and, with
// --startup-runs, where the time goes from a fresh process's start through the shipped
// Application (settings loaded, keypad, extended window, keyboard, gamepads; the monitor and the
// remote control window are built when first opened) to its links open and to the first
// synthesized press that reaches the camera, with the peak memory.
// The presses run three times: with the traffic monitor closed and open, the traffic log taking
// every frame as the application's does, and then with the cameras that move kept in their file
// as the shipped program keeps them; another figure is what the wire tap costs per frame on its
// own, with the watchers the shipped program gives it.
// Loopback only: every endpoint is 127.0.0.1. Run it under xvfb-run (or any display).
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "bench_stats.h"
#include "bench_support.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "keypad_shown.h"
#include "loopback_port.h"
#include "monitor/traffic_monitor_window.h"
#include "pelco/motion_frames.h"
#include "port_watch.h"
#include "settings/settings_store.h"
#include "stamped_receive.h"
#include "station.h"
#include "widgets/icon_button.h"
#include "wire/wire_log.h"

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
    double application = 0;  // Qt, the display connection and the style ready
    double settings = 0;     // the Application built: settings loaded, endpoint table built
    double window = 0;       // the keypad shown: it, the extended window, the monitor, the
                             // keyboard and the gamepads built, icons drawn from their SVG files
    double painted = 0;      // the first keypad frame painted and sent to the display
    double links = 0;        // the links open and the gamepads started
    double pressed = 0;      // a press made then reached the camera
};

// Notes when the keypad is first shown and first painted, wherever it is in the application.
class KeypadFirsts final : public QObject {
public:
    KeypadFirsts(std::function<void()> shown, std::function<void()> painted)
        : m_shown(std::move(shown)), m_painted(std::move(painted)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (qobject_cast<KeypadWindow*>(watched) != nullptr) {
            if (event->type() == QEvent::Show && m_shown) {
                std::exchange(m_shown, {})();
            }
            // The frame is on the display once the paint that drew it has returned.
            if (event->type() == QEvent::Paint && m_painted) {
                QTimer::singleShot(0, std::exchange(m_painted, {}));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_shown;
    std::function<void()> m_painted;
};

// One start of the shipped Application, as the talvero program makes it, over a settings file
// of its own with every endpoint on 127.0.0.1: the keypad holds its own port, and a packet
// socket sees its datagrams. Prints the phases and the peak memory on one line.
int StartupChild(int argc, char* argv[], Clock::time_point process_start) {
    StartPhases phases;
    const auto since_start = [&] { return Milliseconds(Clock::now() - process_start); };
    QApplication app(argc, argv);
    PrepareQtApplication();
    phases.application = since_start();

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    Settings defaults;
    store.WriteDefaultSettings(defaults);
    const quint16 port = FreeLoopbackPort();
    PortWatch camera(port);
    Application talvero(store, [port](Settings& settings) {
        settings.IPPort = port;
        settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    });
    phases.settings = since_start();

    KeypadFirsts firsts([&] { phases.window = since_start(); },
                        [&] { phases.painted = since_start(); });
    app.installEventFilter(&firsts);
    QObject::connect(&talvero, &Application::LinksOpened, [&](KeypadWindow* keypad) {
        phases.links = since_start();
        auto* left = FindControl<IconButton>(*keypad, keypad_ids::kLeft);
        QTest::mousePress(left, Qt::LeftButton);
        if (camera.Next() == 7) {
            phases.pressed = since_start();
        }
        QTest::mouseRelease(left, Qt::LeftButton);
        keypad->reject();
    });
    talvero.Run();
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %ld\n", phases.application, phases.settings,
                phases.window, phases.painted, phases.links, phases.pressed, PeakKilobytes());
    return phases.painted > 0 && phases.pressed > 0 ? 0 : 1;
}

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
        if (got <= 0 || std::sscanf(line, "%lf %lf %lf %lf %lf %lf %ld", &phases.application,
                                    &phases.settings, &phases.window, &phases.painted,
                                    &phases.links, &phases.pressed, &peak) != 7) {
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
                {"keypad shown", &StartPhases::window},
                {"first frame painted", &StartPhases::painted},
                {"links open", &StartPhases::links},
                {"synthesized press at camera", &StartPhases::pressed}};
    std::printf("from process start, %d fresh processes (median / max, ms):\n", kStartRuns);
    for (const auto& row : rows) {
        const LatencySummary s = summary(row.phase);
        std::printf("  %-28s %7.1f / %7.1f\n", row.name, s.median_us / 1000, s.max_us / 1000);
    }
    return 0;
}

// The time from before to the next datagram's arrival, by the kernel's stamp (the listener has
// SO_TIMESTAMPNS set), so that what the sending thread does after the send is not counted; none
// when the datagram is not a 7-byte frame.
std::optional<std::chrono::nanoseconds> ToArrival(int listener,
                                                  std::chrono::system_clock::time_point before) {
    std::uint8_t datagram[64];
    const StampedRead read = ReceiveStamped(listener, datagram, sizeof datagram, nullptr, 0);
    if (read.size != 7 || !read.stamp) {
        return std::nullopt;
    }
    return std::chrono::nanoseconds(*read.stamp) -
           std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch());
}

// To the datagram, and until the press has been handled (the tap reports after the send).
struct PressSamples {
    std::vector<std::chrono::nanoseconds> to_datagram;
    std::vector<std::chrono::nanoseconds> handled;
};

constexpr int kPresses = 2000;

PressSamples RunPresses(IconButton* left, int listener) {
    std::uint8_t datagram[64];
    PressSamples samples;
    samples.to_datagram.reserve(kPresses);
    samples.handled.reserve(kPresses);
    for (int i = 0; i < kPresses; ++i) {
        const auto before = std::chrono::system_clock::now();
        const auto steady_before = Clock::now();
        QTest::mousePress(left, Qt::LeftButton);
        const auto handled = Clock::now();
        const std::optional<std::chrono::nanoseconds> to_datagram = ToArrival(listener, before);
        QTest::mouseRelease(left, Qt::LeftButton);
        ::recv(listener, datagram, sizeof datagram, 0);  // the stop frame
        if (to_datagram) {
            samples.to_datagram.push_back(*to_datagram);
            samples.handled.push_back(handled - steady_before);
        }
        // The monitor's refresh runs between presses, as it would between an operator's.
        QCoreApplication::processEvents();
    }
    return samples;
}

// The tap alone, over a full log, with the shipped program's watchers in their order: the wire
// log the station adds (its category off, as by default) and the traffic log the application
// adds. Microseconds per frame.
double TapMicroseconds(TrafficLog& traffic) {
    WireEvent event;
    event.link = QStringLiteral("udp 127.0.0.1:6000");
    event.frame = BuildMotionFrame(Motion::Left, 1, 49);
    WireTap tap;
    tap.Watch([](const WireEvent& seen) { LogWireEvent(seen); });
    tap.Watch([&traffic](const WireEvent& seen) { traffic.Add(seen); });
    const int taps = 100000;
    const auto tap_start = Clock::now();
    for (int i = 0; i < taps; ++i) {
        event.time = std::chrono::system_clock::now();
        tap.Report(event);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - tap_start).count() / taps;
}

// The floor: a bare sendto of the same 7 bytes to the same listener.
std::vector<std::chrono::nanoseconds> BareSends(quint16 port, int listener) {
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(port);
    const CommandFrame frame = BuildMotionFrame(Motion::Left, 1, 49);
    std::vector<std::chrono::nanoseconds> samples;
    samples.reserve(kPresses);
    for (int i = 0; i < kPresses; ++i) {
        const auto before = std::chrono::system_clock::now();
        ::sendto(sender, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target);
        if (const std::optional<std::chrono::nanoseconds> to_datagram =
                ToArrival(listener, before)) {
            samples.push_back(*to_datagram);
        }
    }
    ::close(sender);
    return samples;
}

// A camera change as Ctrl+Right and Ctrl+Left make it, in turn, so that the camera moves between
// 1 and 2: the old camera's stop if it moved (it does not here), the send socket pointed at the
// new camera's endpoint, and the keypad's fields refreshed.
std::vector<std::chrono::nanoseconds> CameraChanges(Station& station) {
    std::vector<std::chrono::nanoseconds> samples;
    samples.reserve(kPresses);
    for (int i = 0; i < kPresses; ++i) {
        const auto before = Clock::now();
        station.SelectNextDevice(i % 2 == 0 ? 1 : -1);
        samples.push_back(Clock::now() - before);
    }
    return samples;
}

void PrintPresses(const PressSamples& closed, const PressSamples& open) {
    const LatencySummary press = Summarise(closed.to_datagram);
    std::printf(
        "synthesized Qt press (QTest, no X server) on Left to datagram, %zu presses: median "
        "%.1f us, p99 %.1f us\n",
        closed.to_datagram.size(), press.median_us, press.p99_us);
    for (const auto& [name, samples] : {std::pair{"closed", &closed}, std::pair{"open  ", &open}}) {
        const LatencySummary datagram_summary = Summarise(samples->to_datagram);
        const LatencySummary handled_summary = Summarise(samples->handled);
        std::printf(
            "synthesized, monitor %s: to datagram median %.1f us, p99 %.1f us; press handled "
            "median %.1f us, p99 %.1f us\n",
            name, datagram_summary.median_us, datagram_summary.p99_us, handled_summary.median_us,
            handled_summary.p99_us);
    }
}

// The presses with the monitor closed and open, the tap alone, the bare sends and the camera
// changes, in one process.
int TimePresses(Station& station, SettingsStore& store, KeypadWindow& keypad, int listener,
                quint16 port) {
    auto* left = FindControl<IconButton>(keypad, keypad_ids::kLeft);
    TrafficLog traffic;
    station.WatchWire([&traffic](const WireEvent& event) { traffic.Add(event); });
    TrafficMonitorWindow monitor(traffic, store, &keypad);
    const PressSamples closed = RunPresses(left, listener);
    monitor.ShowRaised();
    if (!QTest::qWaitForWindowExposed(&monitor)) {
        std::fprintf(stderr, "the monitor was not shown\n");
        return 1;
    }
    const PressSamples open = RunPresses(left, listener);
    const int rows_shown = monitor.Model().rowCount();
    monitor.hide();
    // The cameras that move kept in a file beside the settings, as the shipped program keeps
    // them: every press and release changes the record.
    QTemporaryDir record_dir;
    station.RecordMotionIn(record_dir.filePath(QStringLiteral("Talvero-moving.json")));
    const PressSamples recorded = RunPresses(left, listener);
    const double tap_us = TapMicroseconds(traffic);
    const std::vector<std::chrono::nanoseconds> bare_samples = BareSends(port, listener);
    const std::vector<std::chrono::nanoseconds> change_samples = CameraChanges(station);

    PrintPresses(closed, open);
    const LatencySummary recorded_datagram = Summarise(recorded.to_datagram);
    const LatencySummary recorded_handled = Summarise(recorded.handled);
    std::printf(
        "synthesized, monitor closed, motion record on: to datagram median %.1f us, p99 %.1f "
        "us; press handled median %.1f us, p99 %.1f us\n",
        recorded_datagram.median_us, recorded_datagram.p99_us, recorded_handled.median_us,
        recorded_handled.p99_us);
    const LatencySummary bare = Summarise(bare_samples);
    const LatencySummary change = Summarise(change_samples);
    std::printf(
        "monitor rows after the open run: %d; the tap (wire log and traffic log) alone: %.2f us "
        "per frame\n",
        rows_shown, tap_us);
    std::printf("bare sendto to datagram, %zu sends: median %.1f us, p99 %.1f us\n",
                bare_samples.size(), bare.median_us, bare.p99_us);
    std::printf(
        "camera change (Station::SelectNextDevice, in process), %zu changes: median %.1f us, "
        "p99 %.1f us\n",
        change_samples.size(), change.median_us, change.p99_us);
    std::printf("peak memory after %d presses: %ld KiB\n", kPresses, PeakKilobytes());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto process_start = Clock::now();
    if (argc > 1 && QByteArray(argv[1]) == "--startup-runs") {
        return StartupRuns(argv[0]);
    }
    if (argc > 1 && QByteArray(argv[1]) == "--startup") {
        return StartupChild(argc, argv, process_start);
    }

    QApplication app(argc, argv);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    Settings settings;
    store.WriteDefaultSettings(settings);
    quint16 port = 0;
    const int listener = LoopbackListener(port);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    settings.IPPort = port;
    settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    station.UseSettings(settings);
    KeypadWindow keypad(station, store);

    // The listener holds the port, so the link's own receiver is refused.
    if (!ShowUntilLinksOpen(keypad)) {
        return 1;
    }
    return TimePresses(station, store, keypad, listener, port);
}
