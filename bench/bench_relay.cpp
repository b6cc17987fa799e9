// Relay of serial frames to the network, end to end: bytes written into the master side of a
// pseudo-terminal whose slave the keypad's serial link reads, to the datagram received on a
// loopback listener. Measures latency (one frame at a time) and a sustained stream at the line
// rate of 57600 bit/s, and the same for socat carrying the same bytes from a pty to UDP.
// Loopback only: every endpoint is 127.0.0.1.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bench_stats.h"
#include "bench_support.h"
#include "protocol/motion_frames.h"
#include "station.h"

namespace {

using Clock = std::chrono::steady_clock;

// 57600 bit/s with 10 bits a byte and 7 bytes a frame.
constexpr double kLineFramesPerSecond = 57600.0 / 10.0 / 7.0;

void MakeRaw(int fd) {
    termios mode{};
    ::tcgetattr(fd, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(fd, TCSANOW, &mode);
}

CommandFrame FrameNumber(int i) {
    return BuildMotionFrame(Motion::Right, std::uint8_t(1 + i % 64), 1 + i % 100);
}

struct RelayFigures {
    LatencySummary latency;
    int latency_lost = 0;
    int sustained_sent = 0;
    int sustained_received = 0;
    int sustained_corrupt = 0;
    int sustained_merged = 0;  // datagrams that carried more than one frame
};

// Writes frames into write_fd and reads the datagrams that come out at listen_fd.
RelayFigures Measure(int write_fd, int listen_fd, int latency_frames, int sustain_seconds) {
    RelayFigures figures;
    std::vector<std::chrono::nanoseconds> samples;
    samples.reserve(std::size_t(latency_frames));
    std::uint8_t datagram[64];
    for (int i = 0; i < latency_frames; ++i) {
        const CommandFrame frame = FrameNumber(i);
        const auto sent = Clock::now();
        if (::write(write_fd, frame.data(), frame.size()) != ssize_t(frame.size())) {
            std::perror("write");
            std::exit(1);
        }
        const ssize_t got = ::recv(listen_fd, datagram, sizeof datagram, 0);
        if (got != 7 || std::memcmp(datagram, frame.data(), 7) != 0) {
            ++figures.latency_lost;
            continue;
        }
        samples.push_back(Clock::now() - sent);
    }
    figures.latency = Summarise(std::move(samples));

    std::atomic<bool> writing{true};
    // socat forwards whatever one read brings, so a datagram may hold several frames; each
    // frame is counted on its own, in order.
    std::thread receiver([&] {
        int expected = 0;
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
                ++figures.sustained_corrupt;
            }
            for (ssize_t at = 0; at + 7 <= got; at += 7) {
                const CommandFrame frame = FrameNumber(expected++);
                if (std::memcmp(buffer + at, frame.data(), 7) == 0) {
                    ++figures.sustained_received;
                } else {
                    ++figures.sustained_corrupt;
                }
            }
            if (got > 7) {
                ++figures.sustained_merged;
            }
        }
    });
    const auto start = Clock::now();
    const int total = int(kLineFramesPerSecond * sustain_seconds);
    for (int i = 0; i < total; ++i) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(i / kLineFramesPerSecond)));
        const CommandFrame frame = FrameNumber(i);
        if (::write(write_fd, frame.data(), frame.size()) == ssize_t(frame.size())) {
            ++figures.sustained_sent;
        }
    }
    writing = false;
    receiver.join();
    return figures;
}

void Print(const char* name, const RelayFigures& f, int sustain_seconds) {
    std::printf("%s\n", name);
    std::printf("  latency: median %.1f us, p99 %.1f us, max %.1f us, lost %d\n",
                f.latency.median_us, f.latency.p99_us, f.latency.max_us, f.latency_lost);
    std::printf(
        "  sustained %d s at %.0f frames/s: sent %d, received %d, lost %d, damaged %d,"
        " datagrams with several frames %d\n",
        sustain_seconds, kLineFramesPerSecond, f.sustained_sent, f.sustained_received,
        f.sustained_sent - f.sustained_received - f.sustained_corrupt, f.sustained_corrupt,
        f.sustained_merged);
}

int OptionValue(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int latency_frames = OptionValue(arguments, "--frames", 10000);
    const int sustain_seconds = OptionValue(arguments, "--seconds", 30);

    // The keypad's serial link reads the slave side; the bench writes into the master side.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("pty");
        return 1;
    }
    MakeRaw(master);
    quint16 port = 0;
    const int listener = LoopbackListener(port);

    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    station.settings = DefaultSettings();
    station.settings.FlagCom = 1;
    station.settings.FlagLan = 1;
    station.settings.ComDevice = QString::fromLocal8Bit(::ptsname(master));
    station.settings.BaudRate = 57600;
    station.settings.IPPort = port;
    station.settings.IPAddress[0] = InetAddr(QStringLiteral("127.0.0.1"));
    station.settings.StringNum[0] = QStringLiteral("0-64");
    station.ApplySavedSettings();
    station.PointAtCurrentAddress();
    station.AttachWindow([] {});
    // The listener holds the port, so the link's own receive socket reports it taken; sending
    // is what is measured.
    station.OpenLinks();
    if (!station.SerialIsOpen()) {
        std::fprintf(stderr, "serial link did not open\n");
        return 1;
    }

    RelayFigures talvero;
    RelayFigures socat;
    bool socat_ran = false;
    std::thread driver([&] {
        talvero = Measure(master, listener, latency_frames, sustain_seconds);

        QTemporaryDir dir;
        quint16 socat_port = 0;
        const int socat_listener = LoopbackListener(socat_port);
        const std::string link = (dir.path() + "/pty").toStdString();
        const std::string command = "exec socat -u PTY,raw,echo=0,link=" + link +
                                    " UDP-SENDTO:127.0.0.1:" + std::to_string(socat_port);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !QFileInfo::exists(QString::fromStdString(link)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const int slave = ::open(link.c_str(), O_RDWR | O_NOCTTY);
        if (slave >= 0) {
            MakeRaw(slave);
            socat = Measure(slave, socat_listener, latency_frames, sustain_seconds);
            socat_ran = true;
            ::close(slave);
        }
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();

    Print("talvero (pty -> serial link -> relay -> UDP)", talvero, sustain_seconds);
    if (socat_ran) {
        Print("socat (pty -> UDP)", socat, sustain_seconds);
        std::printf("median latency ratio talvero/socat: %.2f\n",
                    talvero.latency.median_us / socat.latency.median_us);
    }
    return 0;
}
