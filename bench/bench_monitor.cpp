// The relay's latency with the traffic monitor open against the same relay with it closed, in
// one run: bytes written at the 57600 bit/s line rate into the master side of a pseudo-terminal
// whose slave the keypad's serial link reads, through the shipped station and keypad window, to
// the datagram received on a loopback listener, every frame timed on its own. The monitor is the
// application's own (ConnectMonitor, opened as the keypad's menu opens it), over a traffic log
// already full, so that every refresh drops as many rows as it adds. The two conditions take
// turns over several rounds, the order swapped each round, because a shared machine's load moves
// both; the monitor closed is the floor. Reported: each round's median and p99, the ratio of the
// p99s round by round and over all rounds' frames together, and the keypad thread's CPU time.
// The windows are off screen unless QT_QPA_PLATFORM names a platform (xcb under xvfb-run).
// Loopback only: the endpoint is 127.0.0.1.
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "application.h"
#include "bench_stats.h"
#include "bench_support.h"
#include "keypad/keypad_window.h"
#include "monitor/traffic_monitor_window.h"
#include "settings/settings_store.h"
#include "station.h"

namespace {

using Clock = std::chrono::steady_clock;

// 57600 bit/s with 10 bits a byte and 7 bytes a frame.
constexpr double kLineFramesPerSecond = 57600.0 / 10.0 / 7.0;

double ThreadCpuSeconds(pthread_t thread) {
    clockid_t clock{};
    timespec now{};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &now) != 0) {
        return 0;
    }
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct StreamFigures {
    std::vector<std::chrono::nanoseconds> samples;
    LatencySummary latency;
    int sent = 0;
    int received = 0;
    double keypad_cpu_share = 0;  // of one core, over the stream
};

// Writes `seconds` of frames at the line rate into write_fd, each timed from its write to its
// datagram at listen_fd.
StreamFigures Stream(int write_fd, int listen_fd, int seconds, pthread_t keypad_thread) {
    const int total = int(kLineFramesPerSecond * seconds);
    const auto frames = static_cast<std::size_t>(total);
    std::vector<Clock::time_point> written(frames);
    std::vector<Clock::time_point> arrived(frames);
    std::vector<bool> seen(frames, false);
    std::atomic<bool> writing{true};
    StreamFigures figures;
    std::thread receiver([&] {
        std::uint8_t datagram[64];
        while (figures.received < total) {
            const ssize_t got = ::recv(listen_fd, datagram, sizeof datagram, 0);
            const auto now = Clock::now();
            if (got < 0) {
                if (!writing) {
                    break;  // quiet after the last write: the rest is lost
                }
                continue;
            }
            const std::optional<int> n = got == 7 ? SequenceOf(datagram) : std::nullopt;
            if (n && *n < total && !seen[std::size_t(*n)]) {
                seen[std::size_t(*n)] = true;
                arrived[std::size_t(*n)] = now;
                ++figures.received;
            }
        }
    });
    const double cpu_before = ThreadCpuSeconds(keypad_thread);
    const auto start = Clock::now();
    for (int i = 0; i < total; ++i) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(i / kLineFramesPerSecond)));
        const CommandFrame frame = SequenceFrame(i);
        written[std::size_t(i)] = Clock::now();
        if (::write(write_fd, frame.data(), frame.size()) == ssize_t(frame.size())) {
            ++figures.sent;
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    figures.keypad_cpu_share = (ThreadCpuSeconds(keypad_thread) - cpu_before) / elapsed;
    writing = false;
    receiver.join();
    std::vector<std::chrono::nanoseconds> samples;
    samples.reserve(std::size_t(figures.received));
    for (int i = 0; i < total; ++i) {
        if (seen[std::size_t(i)]) {
            samples.push_back(arrived[std::size_t(i)] - written[std::size_t(i)]);
        }
    }
    figures.latency = Summarise(samples);
    figures.samples = std::move(samples);
    return figures;
}

int OptionValue(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

// A relayed frame as the tap reports it, to fill the log before the first round.
WireEvent RelayedEvent(int n, WireDirection direction) {
    WireEvent event;
    event.time = std::chrono::system_clock::now();
    event.direction = direction;
    event.link = direction == WireDirection::Sent ? QStringLiteral("udp 127.0.0.1:6000")
                                                  : QStringLiteral("serial /dev/pts/0");
    event.frame = WireFrame(SequenceFrame(n));
    return event;
}

// The figures of every round with the monitor open, or closed.
struct Condition {
    const char* name;
    bool open;
    std::vector<StreamFigures> rounds;
};

// What the rounds run on, from the driver's thread.
struct Rounds {
    KeypadWindow& keypad;
    TrafficMonitorWindow& monitor;
    int master;
    int listener;
    int seconds;
    int count;
    pthread_t keypad_thread;
    Condition closed{"monitor closed", false, {}};
    Condition open{"monitor open  ", true, {}};
    int rows_shown = 0;
};

// Shows or hides the monitor on the keypad's thread and waits until it has.
void SetMonitor(Rounds& rounds, bool shown) {
    QMetaObject::invokeMethod(
        &rounds.monitor,
        [&rounds, shown] {
            if (shown) {
                emit rounds.keypad.MonitorRequested();
                if (!QTest::qWaitForWindowExposed(&rounds.monitor)) {
                    std::fprintf(stderr, "the monitor was not shown\n");
                }
            } else {
                rounds.rows_shown = std::max(rounds.rows_shown, rounds.monitor.Model().rowCount());
                rounds.monitor.hide();
            }
        },
        Qt::BlockingQueuedConnection);
}

// The rounds, closed and open interleaved (their order swapped every other round), each printed.
void RunRounds(Rounds& rounds) {
    // Warm-up: the links, the caches and the log settle before anything is timed.
    Stream(rounds.master, rounds.listener, 2, rounds.keypad_thread);
    for (int round = 1; round <= rounds.count; ++round) {
        Condition* order[] = {&rounds.closed, &rounds.open};
        if (round % 2 == 0) {
            std::swap(order[0], order[1]);
        }
        for (Condition* condition : order) {
            SetMonitor(rounds, condition->open);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const StreamFigures f =
                Stream(rounds.master, rounds.listener, rounds.seconds, rounds.keypad_thread);
            condition->rounds.push_back(f);
            std::printf(
                "round %d, %s: median %.1f us, p99 %.1f us, max %.1f us; sent %d, "
                "received %d; keypad thread %.1f%% of a core\n",
                round, condition->name, f.latency.median_us, f.latency.p99_us, f.latency.max_us,
                f.sent, f.received, 100.0 * f.keypad_cpu_share);
            std::fflush(stdout);
        }
        SetMonitor(rounds, false);
    }
}

LatencySummary Pooled(const Condition& condition) {
    std::vector<std::chrono::nanoseconds> all;
    for (const StreamFigures& f : condition.rounds) {
        all.insert(all.end(), f.samples.begin(), f.samples.end());
    }
    return Summarise(std::move(all));
}

// The median round: a burst of load from elsewhere spoils one round, not the figure.
double MedianRound(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintSummary(const Rounds& rounds) {
    const Condition& closed = rounds.closed;
    const Condition& open = rounds.open;
    std::vector<double> p99_ratios;
    std::vector<double> cpu_ratios;
    int lost = 0;
    for (std::size_t i = 0; i < closed.rounds.size() && i < open.rounds.size(); ++i) {
        p99_ratios.push_back(open.rounds[i].latency.p99_us / closed.rounds[i].latency.p99_us);
        cpu_ratios.push_back(open.rounds[i].keypad_cpu_share / closed.rounds[i].keypad_cpu_share);
        for (const StreamFigures* f : {&open.rounds[i], &closed.rounds[i]}) {
            lost += f->sent - f->received;
        }
    }
    const LatencySummary all_closed = Pooled(closed);
    const LatencySummary all_open = Pooled(open);
    std::printf(
        "all rounds together: monitor closed median %.1f us, p99 %.1f us; monitor open median "
        "%.1f us, p99 %.1f us; p99 open / closed %.2f\n",
        all_closed.median_us, all_closed.p99_us, all_open.median_us, all_open.p99_us,
        all_open.p99_us / all_closed.p99_us);
    if (p99_ratios.empty()) {
        return;
    }
    const auto [p_low, p_high] = std::minmax_element(p99_ratios.begin(), p99_ratios.end());
    const auto [c_low, c_high] = std::minmax_element(cpu_ratios.begin(), cpu_ratios.end());
    std::printf(
        "over %zu rounds: p99 open / closed %.2f..%.2f, median round %.2f; keypad thread CPU "
        "open / closed %.2f..%.2f, median round %.2f; frames lost %d; rows the monitor held "
        "%d; peak memory %ld KiB\n",
        p99_ratios.size(), *p_low, *p_high, MedianRound(p99_ratios), *c_low, *c_high,
        MedianRound(cpu_ratios), lost, rounds.rows_shown, PeakKilobytes());
}

}  // namespace

int main(int argc, char* argv[]) {
    // The offscreen platform says at every fade step of the keypad that it has no opacity.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.startsWith(QLatin1String("This plugin does not support"))) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
        if (type == QtFatalMsg) {
            std::abort();
        }
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int seconds = OptionValue(arguments, "--seconds", 10);
    const int round_count = OptionValue(arguments, "--rounds", 6);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("pty");
        return 1;
    }
    MakeRaw(master);
    quint16 port = 0;
    const int listener = LoopbackListener(port);
    // A frame not there 200 ms after the last write is lost.
    timeval quiet{0, 200000};
    ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    ConfigureRelay(station, master, port);
    // As the application wires them: the log takes every frame from the start, the monitor
    // reads it when it is open.
    TrafficLog traffic;
    station.WatchWire([&traffic](const WireEvent& event) { traffic.Add(event); });
    for (int n = 0; n < int(TrafficLog::kCapacity); n += 2) {
        traffic.Add(RelayedEvent(n, WireDirection::Received));
        traffic.Add(RelayedEvent(n, WireDirection::Sent));
    }
    KeypadWindow keypad(station, store);
    // Built when first opened, as the keypad's menu opens it; the rounds show and hide it.
    ConnectMonitor(keypad, traffic, store);
    emit keypad.MonitorRequested();
    TrafficMonitorWindow& monitor = *OpenedChild<TrafficMonitorWindow>(keypad);
    monitor.hide();
    keypad.show();
    if (!QTest::qWaitForWindowExposed(&keypad) ||
        !QTest::qWaitFor([&station] { return station.SerialIsOpen(); }, 5000)) {
        std::fprintf(stderr, "the keypad did not open its serial link\n");
        return 1;
    }

    Rounds rounds{keypad, monitor, master, listener, seconds, round_count, ::pthread_self()};
    std::thread driver([&] {
        RunRounds(rounds);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    PrintSummary(rounds);
    return 0;
}
