// The keypad while 50,000 random datagrams flood its receive port on loopback.
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "keypad/keypad_window.h"
#include "pelco/motion_frames.h"
#include "station.h"
#include "support/loopback_udp.h"
#include "support/recording_links.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kDatagrams = 50000;
constexpr int kWaitMs = 30000;
constexpr int kLongestDatagram = 300;
constexpr long kAllowedGrowthKiB = 64L * 1024;
constexpr int kFloodWaitMs = 300000;

long MaxResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Sends from a plain socket on its own thread, so that the window's event loop has no say in the
// pace. Returns how many datagrams the kernel took; it may still drop them at the receiver.
int Flood(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::mt19937 generator(50000);
    std::uniform_int_distribution<int> length(0, kLongestDatagram);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uint8_t datagram[kLongestDatagram];
    int sent = 0;
    for (int i = 0; i < kDatagrams; ++i) {
        const int size = length(generator);
        std::generate_n(datagram, size, [&] { return std::uint8_t(byte(generator)); });
        if (::sendto(fd, datagram, size_t(size), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to) == size) {
            ++sent;
        }
    }
    ::close(fd);
    return sent;
}

bool NothingWaitingIn(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 0) == 0;
}

bool EndsWith(const AssemblyBuffer& buffer, const CommandFrame& frame) {
    const std::span<const std::uint8_t> bytes = buffer.Bytes();
    return bytes.size() >= frame.size() &&
           std::equal(frame.begin(), frame.end(), bytes.end() - std::ptrdiff_t(frame.size()));
}

// Times what the window does with each hand-over, and notes when the marker frame has arrived.
class TimedHandOver final : public FrameHandOver {
public:
    TimedHandOver(FrameHandOver& window, const AssemblyBuffer& network_buffer,
                  const CommandFrame& marker)
        : m_window(window), m_network_buffer(network_buffer), m_marker(marker) {}

    void SerialFramesArrived() override { m_window.SerialFramesArrived(); }
    void NetFramesArrived() override {
        marker_arrived = marker_arrived || EndsWith(m_network_buffer, m_marker);
        QElapsedTimer timer;
        timer.start();
        m_window.NetFramesArrived();
        longest_ns = std::max(longest_ns, timer.nsecsElapsed());
        ++hand_overs;
    }

    qint64 longest_ns = 0;
    int hand_overs = 0;
    bool marker_arrived = false;

private:
    FrameHandOver& m_window;
    const AssemblyBuffer& m_network_buffer;
    CommandFrame m_marker;
};

}  // namespace

class TestFaultDatagramFlood : public QObject {
    Q_OBJECT

private slots:
    void keypad_keeps_up_with_a_flood() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SettingsStore store(dir.filePath(QStringLiteral("Talvero.conf")));
        Settings stored;
        store.WriteDefaultSettings(stored);
        EventLog messages_log;
        EventLog pause_log;
        RecordingMessages messages(messages_log);
        RecordingPause pause(pause_log);
        Station station(messages, pause);
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        // Network only, every endpoint on loopback. Nothing here presses a key, and frames
        // heard on the network are never sent on.
        station.settings = stored;
        station.settings.FlagCom = 0;
        station.settings.FlagLan = 1;
        station.settings.IPPort = port;
        station.settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
        station.ApplySavedSettings();
        KeypadWindow keypad(station, store);
        keypad.show();
        QTRY_VERIFY_WITH_TIMEOUT(station.NetworkIsReceiving(), kWaitMs);
        const int receiver = DatagramSocketBoundTo(port);
        QVERIFY(receiver >= 0);

        const CommandFrame marker = BuildCommandFrame(64, 0x00, 0x07, 0x00, 0xFF);
        TimedHandOver timed(station.WindowHandOver(), station.NetworkBuffer(), marker);
        station.AttachHandOver(&timed);
        const long resident_before_kib = MaxResidentKiB();

        // The window thread runs a real event loop meanwhile, as the keypad does, so that it
        // reads whenever the socket has something.
        std::atomic<bool> flood_done{false};
        int sent = 0;
        QElapsedTimer flood_time;
        flood_time.start();
        QEventLoop loop;
        QTimer::singleShot(kFloodWaitMs, &loop, &QEventLoop::quit);
        std::thread flood([&] {
            sent = Flood(port);
            flood_done = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        flood.join();
        QVERIFY(flood_done);
        const qint64 flood_ms = flood_time.elapsed();
        QCOMPARE(sent, kDatagrams);

        // The marker is sent into an empty receive queue, so that only the window could lose it.
        QTRY_VERIFY_WITH_TIMEOUT(NothingWaitingIn(receiver), kFloodWaitMs);
        const int flood_hand_overs = timed.hand_overs;
        QUdpSocket sender;
        QCOMPARE(sender.writeDatagram(FrameBytes(marker), QHostAddress::LocalHost, port),
                 qint64(marker.size()));
        QTRY_VERIFY_WITH_TIMEOUT(timed.marker_arrived, kWaitMs);
        QVERIFY(station.NetworkIsReceiving());

        const long growth_kib = MaxResidentKiB() - resident_before_kib;
        qInfo(
            "flood of %d datagrams sent in %lld ms; %d handed over to the window (the kernel "
            "drops what finds the receive queue full)",
            kDatagrams, static_cast<long long>(flood_ms), flood_hand_overs);
        qInfo("longest hand-over on the window thread: %.1f us", double(timed.longest_ns) / 1000);
        qInfo("peak resident memory grew by %ld KiB", growth_kib);
        QVERIFY2(growth_kib < kAllowedGrowthKiB, qPrintable(QString::number(growth_kib)));
        QCOMPARE(messages_log.events, QStringList{});
    }
};

QTEST_MAIN(TestFaultDatagramFlood)
#include "test_fault_datagram_flood.moc"
