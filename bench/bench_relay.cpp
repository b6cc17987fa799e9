// Relay of serial frames to the network, end to end: bytes written into the master side of a
// pseudo-terminal whose slave the keypad's serial link reads, through the keypad's own hand-over
// (its real window, off screen), to the datagram received on a loopback listener. Measures
// latency (one frame at a time) and a sustained stream at the line rate of 57600 bit/s, and the
// same for socat carrying the same bytes from a pty to UDP. The two paths run in turns, several
// rounds, because a shared machine's load moves both; the spread is reported, not one ratio.
// Every frame carries its own sequence number, so a lost datagram counts as one frame lost.
// Loopback only: every endpoint is 127.0.0.1.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_stats.h"
#include "bench_support.h"
#include "keypad/keypad_window.h"
#include "settings/settings_store.h"
#include "station.h"

namespace {

using Clock = std::chrono::steady_clock;

// 57600 bit/s with 10 bits a byte and 7 bytes a frame.
constexpr double kLineFramesPerSecond = 57600.0 / 10.0 / 7.0;

struct RelayFigures {
    LatencySummary latency;
    int latency_lost = 0;
    int sustained_sent = 0;
    int sustained_received = 0;  // distinct frames that arrived whole
    int sustained_damaged = 0;   // 7-byte runs that are no frame of the stream
    int sustained_merged = 0;    // datagrams that carried more than one frame
};

// Writes frames into write_fd and reads the datagrams that come out at listen_fd.
RelayFigures Measure(int write_fd, int listen_fd, int latency_frames, int sustain_seconds) {
    RelayFigures figures;
    std::vector<std::chrono::nanoseconds> samples;
    samples.reserve(std::size_t(latency_frames));
    std::uint8_t datagram[64];
    for (int i = 0; i < latency_frames; ++i) {
        const CommandFrame frame = SequenceFrame(i);
        const auto sent = Clock::now();
        if (::write(write_fd, frame.data(), frame.size()) != ssize_t(frame.size())) {
            std::perror("write");
            std::exit(1);
        }
        const ssize_t got = ::recv(listen_fd, datagram, sizeof datagram, 0);
        if (got != 7 || SequenceOf(datagram) != i) {
            ++figures.latency_lost;
            continue;
        }
        samples.push_back(Clock::now() - sent);
    }
    figures.latency = Summarise(std::move(samples));

    const int total = int(kLineFramesPerSecond * sustain_seconds);
    std::vector<bool> seen(kSequenceCount, false);
    std::atomic<bool> writing{true};
    // socat forwards whatever one read brings, so a datagram may hold several frames; each
    // frame is counted on its own.
    std::thread receiver([&] {
        std::uint8_t buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(listen_fd, buffer, sizeof buffer, 0);
            if (got < 0) {
                if (!writing) {
                    break;  // two quiet seconds after the last write
                }
                continue;
            }
            if (got % 7 != 0) {
                ++figures.sustained_damaged;
            }
            for (ssize_t at = 0; at + 7 <= got; at += 7) {
                const std::optional<int> n = SequenceOf(buffer + at);
                if (n && *n < total && !seen[std::size_t(*n)]) {
                    seen[std::size_t(*n)] = true;
                    ++figures.sustained_received;
                } else {
                    ++figures.sustained_damaged;
                }
            }
            if (got > 7) {
                ++figures.sustained_merged;
            }
        }
    });
    const auto start = Clock::now();
    for (int i = 0; i < total; ++i) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(i / kLineFramesPerSecond)));
        const CommandFrame frame = SequenceFrame(i);
        if (::write(write_fd, frame.data(), frame.size()) == ssize_t(frame.size())) {
            ++figures.sustained_sent;
        }
    }
    writing = false;
    receiver.join();
    return figures;
}

void Print(const char* name, int round, const RelayFigures& f, int sustain_seconds) {
    std::printf(
        "round %d, %s: latency median %.1f us, p99 %.1f us, max %.1f us, lost %d; sustained %d s: "
        "sent %d, received %d, lost %d, damaged %d, datagrams with several frames %d\n",
        round, name, f.latency.median_us, f.latency.p99_us, f.latency.max_us, f.latency_lost,
        sustain_seconds, f.sustained_sent, f.sustained_received,
        f.sustained_sent - f.sustained_received, f.sustained_damaged, f.sustained_merged);
}

int OptionValue(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

// socat carrying a pty's bytes to the listener, for as long as it lives.
class SocatRelay {
public:
    explicit SocatRelay(quint16 port) {
        const std::string link = (m_dir.path() + "/pty").toStdString();
        const std::string command = "exec socat -u PTY,raw,echo=0,link=" + link +
                                    " UDP-SENDTO:127.0.0.1:" + std::to_string(port);
        m_child = ::fork();
        if (m_child == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !QFileInfo::exists(QString::fromStdString(link)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_slave = ::open(link.c_str(), O_RDWR | O_NOCTTY);
        if (m_slave >= 0) {
            MakeRaw(m_slave);
        }
    }
    ~SocatRelay() {
        if (m_slave >= 0) {
            ::close(m_slave);
        }
        ::kill(m_child, SIGTERM);
        ::waitpid(m_child, nullptr, 0);
    }
    int WriteEnd() const { return m_slave; }

private:
    QTemporaryDir m_dir;
    pid_t m_child = -1;
    int m_slave = -1;
};

// What the rounds found: each round's median for talvero and for socat, and the frames
// talvero lost.
struct RoundFigures {
    std::vector<double> talvero_medians;
    std::vector<double> socat_medians;
    int lost = 0;
};

struct RelaySetup {
    int master;
    int listener;
    quint16 socat_port;
    int socat_listener;
    int latency_frames;
    int sustain_seconds;
    int rounds;
};

// Talvero and socat in turn, each round, each printed.
RoundFigures RunRounds(const RelaySetup& setup) {
    RoundFigures figures;
    for (int round = 1; round <= setup.rounds; ++round) {
        const RelayFigures talvero =
            Measure(setup.master, setup.listener, setup.latency_frames, setup.sustain_seconds);
        Print("talvero (pty -> serial link -> keypad -> UDP)", round, talvero,
              setup.sustain_seconds);
        figures.talvero_medians.push_back(talvero.latency.median_us);
        figures.lost += talvero.latency_lost + talvero.sustained_sent - talvero.sustained_received;
        SocatRelay socat(setup.socat_port);
        if (socat.WriteEnd() < 0) {
            std::fprintf(stderr, "socat did not come up\n");
            break;
        }
        const RelayFigures socat_figures = Measure(socat.WriteEnd(), setup.socat_listener,
                                                   setup.latency_frames, setup.sustain_seconds);
        Print("socat (pty -> UDP)", round, socat_figures, setup.sustain_seconds);
        figures.socat_medians.push_back(socat_figures.latency.median_us);
    }
    return figures;
}

std::pair<double, double> Range(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return std::make_pair(*low, *high);
}

void PrintSummary(const RoundFigures& figures) {
    if (figures.talvero_medians.empty() ||
        figures.talvero_medians.size() != figures.socat_medians.size()) {
        return;
    }
    const auto [t_low, t_high] = Range(figures.talvero_medians);
    const auto [s_low, s_high] = Range(figures.socat_medians);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < figures.talvero_medians.size(); ++i) {
        ratios.push_back(figures.talvero_medians[i] / figures.socat_medians[i]);
    }
    const auto [r_low, r_high] = Range(ratios);
    std::printf(
        "over %zu rounds: talvero median %.1f..%.1f us, socat median %.1f..%.1f us, "
        "ratio %.2f..%.2f; frames talvero lost in all: %d\n",
        ratios.size(), t_low, t_high, s_low, s_high, r_low, r_high, figures.lost);
}

}  // namespace

int main(int argc, char* argv[]) {
    // The keypad's window is what takes the frames over; it needs no screen to do that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();

    // The keypad's serial link reads the slave side; the bench writes into the master side.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("pty");
        return 1;
    }
    MakeRaw(master);
    RelaySetup setup{master,
                     -1,
                     0,
                     -1,
                     OptionValue(arguments, "--frames", 10000),
                     OptionValue(arguments, "--seconds", 30),
                     OptionValue(arguments, "--rounds", 3)};
    quint16 port = 0;
    setup.listener = LoopbackListener(port);
    setup.socat_listener = LoopbackListener(setup.socat_port);

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    ConfigureRelay(station, master, port);
    // The keypad takes the relayed frames over exactly as when it runs, refreshing its controls
    // after each hand-over.
    KeypadWindow keypad(station, store);
    // The listener holds the port, so the link's own receive socket reports it taken; sending
    // is what is measured.
    station.OpenLinks();
    if (!station.SerialIsOpen()) {
        std::fprintf(stderr, "serial link did not open\n");
        return 1;
    }

    RoundFigures figures;
    std::thread driver([&] {
        figures = RunRounds(setup);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();
    PrintSummary(figures);
    return 0;
}
