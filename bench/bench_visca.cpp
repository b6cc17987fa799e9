// A VISCA-over-IP camera on the keypad, in process, its presses synthesized as bench_keypad's
// are: QTest's mouse press on "Left" is handed to the real keypad window's key, with no X server
// in between. The camera is the talvero-camera program in a process of its own, listening on
// 127.0.0.1 (VISCA over IP, address 1), reached through a camera row; the keypad paces its
// messages as the shipped program does (one in flight, the next after the answer).
//
// It times, in one run:
//  - the press to the VISCA-over-IP datagram arriving at the camera's port (seen by a packet
//    socket on lo, so the camera keeps the port), beside the same press on a Pelco-D camera over
//    UDP and a bare sendto of a datagram of the VISCA size, all seen the same way;
//  - the press to the camera's ACK taken off the link by the keypad (the wire tap's report of
//    the received ACK, on the window's thread);
//  - a mixed site: the keypad's serial line at 2400 bit/s (a pseudo-terminal pair whose master
//    the bench reads) carries a Pelco-D camera, the VISCA camera is on its row; the VISCA press
//    to its datagram and to its ACK, with the Pelco line idle and with it kept busy by frames
//    sent to the Pelco camera through the station between presses.
// The VISCA row is not polled here: every answer the keypad takes is one to a press or a release.
// Loopback only: every endpoint is 127.0.0.1. Needs a packet socket (run it as root in the
// private network namespace) and a display (xvfb-run).
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <QApplication>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>

#include "bench_stats.h"
#include "bench_support.h"
#include "camera_process.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "keypad_shown.h"
#include "links/serial_write.h"
#include "loopback_port.h"
#include "pelco/motion_frames.h"
#include "port_watch.h"
#include "settings/settings_store.h"
#include "station.h"
#include "widgets/icon_button.h"

namespace {

using Clock = std::chrono::steady_clock;
// The kernel stamps a datagram's arrival on the system clock; a press is timed to it from the
// same clock.
using WallClock = std::chrono::system_clock;

constexpr int kPelcoCamera = 1;
constexpr int kViscaCamera = 9;
constexpr int kPresses = 1000;
constexpr int kSitePresses = 300;
// Presses without an answer after which the camera is taken to be gone.
constexpr int kGiveUp = 10;
// Between presses of the mixed site. The keypad's writer holds a 2400 bit/s line for the 30 ms
// settle pause after each frame (a pty takes the bits at once), so two Pelco frames a gap keep
// the line busy without filling the writer's queue.
constexpr std::chrono::milliseconds kSiteGap{60};

// The answers the keypad took off its links, as the wire tap reports them on the window's thread.
class Answers {
public:
    explicit Answers(Station& station) {
        station.WatchWire([this](const WireEvent& event) {
            const WireFrame& frame = event.frame;
            if (event.direction != WireDirection::Received || frame.size() < 3 ||
                frame[frame.size() - 1] != 0xFF) {
                return;
            }
            // ACK and completion are three bytes, "z0 4y FF" and "z0 5y FF", after the header.
            const std::uint8_t kind = frame[frame.size() - 2] & 0xF0;
            if (kind == 0x40) {
                ++acks;
                last_ack = Clock::now();
            } else if (kind == 0x50) {
                ++completions;
            }
        });
    }
    int acks = 0;
    int completions = 0;
    Clock::time_point last_ack;
};

struct ViscaSamples {
    std::vector<std::chrono::nanoseconds> to_datagram;
    std::vector<std::chrono::nanoseconds> to_ack;
    int lost = 0;
};

// One press and release of Left on the VISCA camera: the press's datagram and ACK timed, then
// the release's stop sent once the press was completed, and its own answers waited for.
// A press and its release on the VISCA camera. The press is timed once every message of the
// release before it has been answered and sent, so that its first datagram is the press's own
// (a release sends the pan-tilt, zoom and focus stops, one at a time, each after the answer to
// the one before).
void ViscaPress(const Station& station, IconButton* left, PortWatch& camera_port, Answers& answers,
                ViscaSamples& samples) {
    if (!SpinUntil([&] { return !station.CameraAwaitsAnswer(kViscaCamera); })) {
        ++samples.lost;
        return;
    }
    camera_port.Drain();
    const int acks = answers.acks;
    const int completions = answers.completions;
    const auto before = Clock::now();
    const auto before_on_wall = WallClock::now();
    QTest::mousePress(left, Qt::LeftButton);
    const bool sent = camera_port.Next() > 0;
    const auto datagram = camera_port.Arrival();
    const bool acked = SpinUntil([&] { return answers.acks > acks; });
    const auto ack = answers.last_ack;
    QTest::mouseRelease(left, Qt::LeftButton);
    const bool settled = SpinUntil(
        [&] { return answers.acks >= acks + 2 && answers.completions >= completions + 2; });
    const bool stop_sent = camera_port.Next() > 0;
    if (!sent || !acked || !settled || !stop_sent) {
        ++samples.lost;
        return;
    }
    samples.to_datagram.push_back(datagram - before_on_wall);
    samples.to_ack.push_back(ack - before);
}

// The same press on the Pelco-D camera over UDP, to its datagram.
std::vector<std::chrono::nanoseconds> PelcoPresses(IconButton* left, PortWatch& pelco_port) {
    std::vector<std::chrono::nanoseconds> samples;
    for (int i = 0; i < kPresses; ++i) {
        pelco_port.Drain();
        const auto before = WallClock::now();
        QTest::mousePress(left, Qt::LeftButton);
        const long size = pelco_port.Next();
        const auto arrival = pelco_port.Arrival();
        QTest::mouseRelease(left, Qt::LeftButton);
        pelco_port.Next();  // the stop
        if (size == 7) {
            samples.push_back(arrival - before);
        }
        QCoreApplication::processEvents();
    }
    return samples;
}

// The floor: a bare sendto of a datagram the size of the VISCA one, seen the same way.
std::vector<std::chrono::nanoseconds> BareSends(std::uint16_t port, PortWatch& watch) {
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(port);
    const std::uint8_t datagram[17] = {0x01, 0x00, 0x00, 0x09, 0,    0,    0,    1,   0x81,
                                       0x01, 0x06, 0x01, 0x08, 0x08, 0x01, 0x03, 0xFF};
    std::vector<std::chrono::nanoseconds> samples;
    for (int i = 0; i < kPresses; ++i) {
        watch.Drain();
        const auto before = WallClock::now();
        ::sendto(sender, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target);
        if (watch.Next() == long(sizeof datagram)) {
            samples.push_back(watch.Arrival() - before);
        }
    }
    ::close(sender);
    return samples;
}

// Throws away whatever arrives at a socket, so that its buffer never fills.
void Drain(int fd) {
    std::uint8_t buffer[256];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

// Waits until something holds the UDP port on 127.0.0.1: the camera is listening.
bool PortTaken(std::uint16_t port) {
    for (int i = 0; i < 500; ++i) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (!bound) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void PrintLine(const char* name, const std::vector<std::chrono::nanoseconds>& samples,
               int lost = 0) {
    const LatencySummary s = Summarise(samples);
    std::printf("  %-52s median %7.1f us, p99 %7.1f us, max %7.1f us (%zu, lost %d)\n", name,
                s.median_us, s.p99_us, s.max_us, samples.size(), lost);
}

// New settings as the configuration dialog gives them: the links closed, the settings used, and
// the links opened again from them.
void Reconfigure(Station& station, const Settings& next) {
    station.BeginConfiguring();
    station.UseSettings(next);
    station.EndConfiguring();
}

// The Pelco line's master side, read on a thread of its own as a camera would read the line.
class LineReader final {
public:
    explicit LineReader(int master) : m_master(master), m_thread([this] { Read(); }) {}
    ~LineReader() {
        m_running = false;
        m_thread.join();
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    long Bytes() const { return m_bytes; }

private:
    void Read() {
        std::uint8_t buffer[256];
        while (m_running) {
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got > 0) {
                m_bytes += got;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    int m_master;
    std::atomic<bool> m_running{true};
    std::atomic<long> m_bytes{0};
    std::thread m_thread;
};

// The mixed site: VISCA presses with the Pelco line idle, then with it kept busy.
int MixedSite(Station& station, IconButton* left, PortWatch& camera_port, Answers& answers,
              const Settings& visca_only) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("pty");
        return 1;
    }
    MakeRaw(master);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    Settings site = visca_only;
    site.FlagCom = 1;
    site.FlagLan = 0;
    site.ComDevice = QString::fromLocal8Bit(::ptsname(master));
    site.BaudRate = 2400;
    Reconfigure(station, site);
    if (!station.SerialIsOpen()) {
        std::fprintf(stderr, "the serial link did not open\n");
        return 1;
    }
    LineReader line(master);
    station.SelectDevice(kViscaCamera);

    ViscaSamples idle;
    for (int i = 0; i < kSitePresses && idle.lost < kGiveUp; ++i) {
        ViscaPress(station, left, camera_port, answers, idle);
        QTest::qWait(int(kSiteGap.count()));
    }
    const long idle_bytes = line.Bytes();
    ViscaSamples busy;
    const auto busy_start = Clock::now();
    for (int i = 0; i < kSitePresses && busy.lost < kGiveUp; ++i) {
        // Right and stop in turn to the Pelco camera, as a tool or the remote control sends them,
        // a settle pause apart: a stop sent while its motion still waits for the line takes the
        // motion's place, and the line would carry only the stop.
        station.SendTo(kPelcoCamera, DriveFor(Motion::Right, Speed(32, 63)));
        QTest::qWait(int(kSiteGap.count() / 2));
        station.SendTo(kPelcoCamera, Drive{});
        ViscaPress(station, left, camera_port, answers, busy);
        QTest::qWait(int(kSiteGap.count() / 2));
    }
    const double busy_seconds = std::chrono::duration<double>(Clock::now() - busy_start).count();
    // The last frames leave before the figures are read.
    QTest::qWait(200);
    const double pelco_frames_per_second = double(line.Bytes() - idle_bytes) / 7.0 / busy_seconds;

    std::printf("mixed site (Pelco-D on a 2400 bit/s pty, VISCA over IP on its row), %d presses:\n",
                kSitePresses);
    PrintLine("VISCA press to datagram, Pelco line idle", idle.to_datagram, idle.lost);
    PrintLine("VISCA press to datagram, Pelco line busy", busy.to_datagram, busy.lost);
    PrintLine("VISCA press to ACK at the keypad, Pelco line idle", idle.to_ack, idle.lost);
    PrintLine("VISCA press to ACK at the keypad, Pelco line busy", busy.to_ack, busy.lost);
    std::printf(
        "  Pelco frames the line took while busy: %.1f a second (the writer's settle pause allows "
        "%.1f on a pty, a real line %.1f)\n",
        pelco_frames_per_second, 1000.0 / double(SettlePauseFor(2400).count()),
        1e6 / double(FrameTimeOnLine(2400, 7).count()));
    ::close(master);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::uint16_t visca_port = FreeLoopbackPort();
    CameraProcess camera(TALVERO_CAMERA_PROGRAM,
                         {"--udp-listen", "127.0.0.1:" + std::to_string(visca_port), "--protocol",
                          "visca-ip", "--addresses", "1"});
    if (!camera.Started() || !PortTaken(visca_port)) {
        std::fprintf(stderr, "the virtual camera did not start\n");
        return 1;
    }

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Talvero.conf"));
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    // First the VISCA camera alone: the network off, its row reached by the send socket, which
    // also hears its answers.
    Settings settings = DefaultSettings();
    store.WriteDefaultSettings(settings);
    settings.FlagCom = 0;
    settings.FlagLan = 0;
    CameraRow row(Protocol::ViscaOverIp, TransportKind::Udp,
                  {QHostAddress(QHostAddress::LocalHost).toString(), visca_port, {}});
    row.poll = false;
    settings.CameraRows[kViscaCamera] = row;
    station.UseSettings(settings);
    station.PaceCameraAnswers();
    Answers answers(station);
    KeypadWindow keypad(station, store);
    if (!ShowUntilLinksOpen(keypad)) {
        return 1;
    }
    auto* left = FindControl<IconButton>(keypad, keypad_ids::kLeft);
    PortWatch visca_watch(visca_port);
    station.SelectDevice(kViscaCamera);
    ViscaSamples visca;
    for (int i = 0; i < kPresses && visca.lost < kGiveUp; ++i) {
        ViscaPress(station, left, visca_watch, answers, visca);
    }
    if (visca.lost >= kGiveUp) {
        std::fprintf(stderr, "the VISCA camera's answers did not come back\n");
        return 1;
    }

    const int site = MixedSite(station, left, visca_watch, answers, settings);

    // Then a Pelco-D camera over UDP, the listener holding the settings' port as bench_keypad's
    // does, and the bare sends to the same listener.
    quint16 pelco_port = 0;
    const int pelco_listener = LoopbackListener(pelco_port);
    settings.FlagLan = 1;
    settings.IPPort = pelco_port;
    settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    Reconfigure(station, settings);
    PortWatch pelco_watch(pelco_port);
    station.SelectDevice(kPelcoCamera);
    const std::vector<std::chrono::nanoseconds> pelco = PelcoPresses(left, pelco_watch);
    Drain(pelco_listener);
    const std::vector<std::chrono::nanoseconds> bare = BareSends(pelco_port, pelco_watch);
    Drain(pelco_listener);

    std::printf("synthesized Qt press on Left (QTest, no X server), %d presses each:\n", kPresses);
    PrintLine("Pelco-D over UDP: press to datagram", pelco);
    PrintLine("VISCA over IP: press to datagram", visca.to_datagram, visca.lost);
    PrintLine("bare sendto of 17 bytes to datagram", bare);
    PrintLine("VISCA over IP: press to ACK taken by the keypad", visca.to_ack, visca.lost);
    const double bare_median = Summarise(bare).median_us;
    std::printf("  medians over bare sendto: Pelco-D %.2f, VISCA over IP %.2f\n",
                Summarise(pelco).median_us / bare_median,
                Summarise(visca.to_datagram).median_us / bare_median);
    return site;
}
