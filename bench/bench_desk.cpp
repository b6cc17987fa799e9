// A desk's press through the broker and the site, beside a keypad that owns its line and a bare
// broker relay, in the same run. Each round presses Right on one keypad (QTest's press, handed
// to the key directly) and times from just before the press to the kernel's stamp of the
// datagram's arrival at the camera's socket, then releases it and waits for the stop, then does
// the same on the other keypad, then sends one message through the bare broker relay, timed from
// just before its publish to the kernel's stamp of its datagram at the desk's camera socket; the
// three alternate in every round. The desk's way: its station, the intent published to mosquitto
// (a process of its own), the broker, talvero-site (a process of its own) taking the intent, its
// lock and its station, the datagram. The direct way: the station, the datagram. The bare broker
// relay: a message of the intent's size published at QoS 1 by a plain libmosquitto client on
// this thread (TCP_NODELAY, as the desk's), the same broker, a second plain client woken in its
// own network thread, one sendto from its message callback: the broker's hops with none of our
// work, the floor the desk's time is set against.
// Loopback only: the broker, the site and both cameras' sockets are on 127.0.0.1.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "bare_broker_relay.h"
#include "bench_stats.h"
#include "bench_support.h"
#include "intent.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "loopback_port.h"
#include "settings/settings_store.h"
#include "site_desk.h"
#include "site_topics.h"
#include "stamped_receive.h"
#include "timing/pause.h"
#include "widgets/icon_button.h"

namespace {

constexpr int kRounds = 1000;
constexpr int kWarmUp = 50;

// A camera's socket: 7-byte frames, each stamped by the kernel as it arrives.
struct CameraSocket {
    CameraSocket() : fd(LoopbackListener(port)) {
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    }
    ~CameraSocket() { ::close(fd); }
    // The next frame's arrival, the window's loop running meanwhile (the desk's intent goes out
    // and the site's answer comes in on it); nothing after two seconds.
    std::optional<std::int64_t> NextArrival() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 0) == 1) {
                std::uint8_t frame[64];
                const StampedRead read = ReceiveStamped(fd, frame, sizeof frame, nullptr, 0);
                if (read.size == 7 && read.stamp) {
                    return read.stamp;
                }
                continue;
            }
            QCoreApplication::processEvents();
        }
        return std::nullopt;
    }
    // Frames that came though none was asked for, read and counted.
    int Drain() const {
        int stray = 0;
        pollfd readable{fd, POLLIN, 0};
        while (::poll(&readable, 1, 0) == 1) {
            std::uint8_t frame[64];
            ::recv(fd, frame, sizeof frame, 0);
            ++stray;
        }
        return stray;
    }
    quint16 port = 0;
    int fd = -1;
};

quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A keypad over its own settings in the folder, shown offscreen.
struct Keypad {
    Keypad(const QString& folder, const std::function<void(Settings&)>& adjust)
        : store(folder + QStringLiteral("/Talvero.conf")) {
        Settings settings;
        store.WriteDefaultSettings(settings);
        settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
        settings.FlagLan = 0;
        adjust(settings);
        station.UseSettings(settings);
        station.PaceCameraAnswers();
    }
    void Open() {
        window = std::make_unique<KeypadWindow>(station, store);
        window->show();
        station.OpenLinks();
    }
    IconButton* Right() const { return FindControl<IconButton>(*window, keypad_ids::kRight); }

    SettingsStore store;
    QuietMessages messages;
    EventLoopPause pause;
    Station station{messages, pause};
    std::unique_ptr<KeypadWindow> window;
};

// From a moment of the system clock to a kernel's stamp of the same clock; nothing without one.
std::optional<std::chrono::nanoseconds> Between(std::chrono::system_clock::time_point before,
                                                std::optional<std::int64_t> arrived) {
    if (!arrived) {
        return std::nullopt;
    }
    return std::chrono::nanoseconds(*arrived) -
           std::chrono::duration_cast<std::chrono::nanoseconds>(before.time_since_epoch());
}

// A frame left over from a round before (none is expected) is read and counted, never timed.
std::optional<std::chrono::nanoseconds> Press(Keypad& keypad, const CameraSocket& camera,
                                              int& stray) {
    stray += camera.Drain();
    const auto before = std::chrono::system_clock::now();
    QTest::mousePress(keypad.Right(), Qt::LeftButton);
    const std::optional<std::int64_t> arrived = camera.NextArrival();
    QTest::mouseRelease(keypad.Right(), Qt::LeftButton);
    camera.NextArrival();  // the stop
    return Between(before, arrived);
}

// One message through the bare broker relay, timed as a press; the broker's acknowledgement is
// read after the datagram came, outside the time.
std::optional<std::chrono::nanoseconds> Relay(BareBrokerRelay& relay, const CameraSocket& camera,
                                              int& stray) {
    stray += camera.Drain();
    const auto before = std::chrono::system_clock::now();
    const std::optional<std::int64_t> arrived =
        relay.Publish() ? camera.NextArrival() : std::nullopt;
    return relay.Acknowledge() ? Between(before, arrived) : std::nullopt;
}

void Print(const char* name, const LatencySummary& s) {
    std::printf("  %-34s %8.1f %8.1f %8.1f %8.1f\n", name, s.median_us, s.p90_us, s.p99_us,
                s.max_us);
}

// The broker's and the site's settings, in the folder; false when they cannot be written.
bool WriteBenchFiles(const QTemporaryDir& dir, quint16 broker_port, quint16 camera_port) {
    return WriteFile(dir.filePath("mosquitto.conf"),
                     QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                                    "persistence false\nset_tcp_nodelay true\nuser %2\n")
                         .arg(broker_port)
                         .arg(qEnvironmentVariable("USER", QStringLiteral("root")))
                         .toUtf8()) &&
           WriteFile(dir.filePath("site.conf"),
                     QStringLiteral("[Settings]\nIPMask=255.255.255.0\nIPPort=%1\nBaudRate=2400\n"
                                    "Protocol=0\nComPort=1\nFlagCom=0\nFlagLan=0\nHue=255\n"
                                    "Left=0\nTop=0\nIPAddress=127.0.0.1\nStringNum=\n[Cameras]\n1="
                                    "pelco-d udp 127.0.0.1:%2\n"
                                    "[Site]\nBroker=mqtt://127.0.0.1:%3\nName=bench\nState=%4\n")
                         .arg(FreeLoopbackPort())
                         .arg(camera_port)
                         .arg(broker_port)
                         .arg(dir.filePath("state"))
                         .toUtf8());
}

// The broker, once it takes connections, and the site; false when either did not start.
bool StartBrokerAndSite(const QTemporaryDir& dir, quint16 broker_port, QProcess& broker,
                        QProcess& site) {
    broker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    broker.start(QStringLiteral("mosquitto"),
                 {QStringLiteral("-c"), dir.filePath("mosquitto.conf")});
    const bool broker_up = broker.waitForStarted() && QTest::qWaitFor([&] {
                               QTcpSocket probe;
                               probe.connectToHost(QHostAddress::LocalHost, broker_port);
                               return probe.waitForConnected(100);
                           });
    site.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    site.start(QStringLiteral(TALVERO_SITE_PROGRAM),
               {QStringLiteral("--settings"), dir.filePath("site.conf")});
    return broker_up && site.waitForStarted();
}

// The rounds, a press through the site, one on the keypad's own line and a message through the
// bare broker relay each, and what they came to; false when a datagram went missing.
bool RunRounds(Keypad& desk, CameraSocket& through_site, Keypad& keypad, CameraSocket& direct,
               BareBrokerRelay& bare) {
    std::vector<std::chrono::nanoseconds> desk_samples;
    std::vector<std::chrono::nanoseconds> direct_samples;
    std::vector<std::chrono::nanoseconds> bare_samples;
    int lost = 0;
    int stray = 0;
    for (int round = 0; round < kWarmUp + kRounds; ++round) {
        const std::optional<std::chrono::nanoseconds> through = Press(desk, through_site, stray);
        const std::optional<std::chrono::nanoseconds> straight = Press(keypad, direct, stray);
        const std::optional<std::chrono::nanoseconds> relayed = Relay(bare, through_site, stray);
        if (!through || !straight || !relayed) {
            ++lost;
            continue;
        }
        if (round >= kWarmUp) {
            desk_samples.push_back(*through);
            direct_samples.push_back(*straight);
            bare_samples.push_back(*relayed);
        }
    }
    const LatencySummary d = Summarise(desk_samples);
    const LatencySummary k = Summarise(direct_samples);
    const LatencySummary b = Summarise(bare_samples);
    std::printf("press on Right to the datagram at the camera, %d interleaved rounds (us):\n",
                kRounds);
    std::printf("  %-34s %8s %8s %8s %8s\n", "", "median", "p90", "p99", "max");
    Print("desk -> broker -> site -> camera", d);
    Print("keypad -> camera (its own line)", k);
    Print("bare broker relay -> camera", b);
    std::printf("ratio desk / direct: median %.2fx, p99 %.2fx (goal: within 3x at p99)\n",
                d.median_us / k.median_us, d.p99_us / k.p99_us);
    std::printf("ratio desk / bare broker relay: median %.2fx, p99 %.2fx\n",
                d.median_us / b.median_us, d.p99_us / b.p99_us);
    std::printf("bare broker relay's share of the desk's time: median %.0f%%, p99 %.0f%%\n",
                100.0 * b.median_us / d.median_us, 100.0 * b.p99_us / d.p99_us);
    if (stray > 0) {
        std::printf("frames that came unasked, not timed: %d\n", stray);
    }
    if (lost > 0) {
        std::printf("rounds with a datagram missing: %d\n", lost);
    }
    return lost == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const quint16 broker_port = FreeTcpPort();
    CameraSocket through_site;
    CameraSocket direct;
    if (!WriteBenchFiles(dir, broker_port, through_site.port)) {
        std::fprintf(stderr, "cannot write the bench's files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    QProcess broker;
    QProcess site;
    if (!StartBrokerAndSite(dir, broker_port, broker, site)) {
        std::fprintf(stderr, "the broker or the site did not start\n");
        return 1;
    }

    QTemporaryDir desk_dir;
    QTemporaryDir direct_dir;
    Keypad desk(desk_dir.path(), [](Settings&) {});
    DeskOptions options;
    options.broker = {QStringLiteral("127.0.0.1"), broker_port, false};
    options.site = QStringLiteral("bench");
    options.desk = QStringLiteral("desk");
    SiteDesk site_desk(desk.station, options);
    desk.Open();
    site_desk.Start();
    Keypad keypad(direct_dir.path(), [&direct](Settings& settings) {
        settings.CameraRows[1] = CameraRow(Protocol::PelcoD, TransportKind::Udp,
                                           {QStringLiteral("127.0.0.1"), direct.port, {}});
    });
    keypad.Open();
    if (!QTest::qWaitFor(
            [&] {
                return site_desk.Link().SiteOnline() == true &&
                       HasRoute(desk.station.Cameras().RouteFor(1));
            },
            10000)) {
        std::fprintf(stderr, "the desk did not reach the site\n");
        return 1;
    }
    // A press's intent as the desk words it (a 16-digit session, a four-digit sequence number),
    // on a topic as deep as the desk's but outside the site's, which would read it as an intent.
    Intent press;
    press.kind = Intent::Kind::Press;
    press.camera = 1;
    press.drive.pan = Speed(1, 2);
    const QByteArray intent = IntentJson(press, {QStringLiteral("0123456789abcdef"), 1000});
    const QString desk_topic = SiteTopics(options.site).Intent(options.desk);
    const QString bare_topic = QStringLiteral("bare") + desk_topic.mid(desk_topic.indexOf('/'));
    BareBrokerRelay bare(broker_port, through_site.port, bare_topic.toStdString(),
                         static_cast<int>(intent.size()));
    if (!bare.WaitReady(std::chrono::seconds(10))) {
        std::fprintf(stderr, "the bare broker relay did not reach the broker\n");
        return 1;
    }
    const bool whole = RunRounds(desk, through_site, keypad, direct, bare);
    desk.station.StopEveryCamera();
    site_desk.Leave();
    site.terminate();
    site.waitForFinished(5000);
    broker.terminate();
    broker.waitForFinished(5000);
    return whole ? 0 : 1;
}
