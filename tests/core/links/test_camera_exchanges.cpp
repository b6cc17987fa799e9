// Every message to a camera and its result: which transport and endpoint it takes, what goes at
// once and what waits for an answer, how answers are matched (by number, by order, from another
// port, late), what a stop overtakes, what a silence and a numbering error do. The transports are
// stand-ins that record what they are asked and answer as a script says; time is the test's own
// (timers run when the test moves the clock), so nothing waits for real time. Answers are worked
// by hand from Sony's VISCA over IP layout: an 8-byte header (type 01 11 for a reply, length,
// sequence number) before the camera's reply 90 4y FF (ACK), 90 5y FF (completion) or 90 6y ee FF
// (error ee).
#include <QTest>

#include "codec/visca_ip_header.h"
#include "exchange/camera_exchanges.h"
#include "links/camera_table.h"
#include "pelco/motion_frames.h"
#include "wire/frame_description.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A transport that records every message it is given ("udp 127.0.0.1:52381 #3 81 01 06 01 ..."),
// takes them, refuses them, or keeps them queued until the test delivers them.
class StandInTransport final : public Transport {
public:
    StandInTransport(TransportKind kind, QStringList& log) : m_kind(kind), m_log(log) {}

    TransportKind Kind() const override { return m_kind; }
    SendResult Send(const OutgoingMessage& message) override {
        const WireFrame& frame = *message.Frame();
        QString text = NameFor(message.route.endpoint);
        if (frame.GetProtocol() == Protocol::ViscaOverIp) {
            const std::optional<visca::Datagram> datagram = visca::Unwrap(frame.Bytes());
            text += QStringLiteral(" #%1 ").arg(datagram->sequence);
            text += QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(datagram->payload.data()),
                           qsizetype(datagram->payload.size()))
                    .toHex(' ')
                    .toUpper());
        } else {
            text += QLatin1Char(' ') + FrameToHex(frame);
        }
        m_log << text;
        if (!refusal.isEmpty()) {
            return {Taken::Refused, refusal};
        }
        if (queue) {
            queued.push_back(message);
            return {Taken::Queued, {}};
        }
        return {Taken::Written, {}};
    }
    QString NameFor(const Endpoint& endpoint) const override {
        if (m_kind == TransportKind::Serial) {
            return QStringLiteral("serial");
        }
        return QStringLiteral("%1 %2:%3")
            .arg(m_kind == TransportKind::Tcp ? QStringLiteral("tcp") : QStringLiteral("udp"))
            .arg(endpoint.host)
            .arg(endpoint.port);
    }
    // What a camera sent back, as the transport heard it.
    void Hear(const Endpoint& from, const std::vector<std::uint8_t>& bytes) {
        ReportHeard(from, bytes);
    }
    void Deliver(const OutgoingMessage& message, const Delivery& delivery) {
        ReportDelivery(message, delivery);
    }

    QString refusal;
    bool queue = false;
    std::vector<OutgoingMessage> queued;

private:
    TransportKind m_kind;
    QStringList& m_log;
};

// VISCA over IP replies, as a camera sends them.
std::vector<std::uint8_t> Reply(std::uint32_t sequence, std::vector<std::uint8_t> message) {
    return *visca::Wrap(visca::PayloadType::Reply, sequence, message);
}
std::vector<std::uint8_t> Ack(std::uint32_t sequence) {
    return Reply(sequence, {0x90, 0x41, 0xFF});
}
std::vector<std::uint8_t> Completion(std::uint32_t sequence) {
    return Reply(sequence, {0x90, 0x51, 0xFF});
}
std::vector<std::uint8_t> NumberingError(std::uint32_t sequence) {
    return *visca::Wrap(visca::PayloadType::ControlReply, sequence,
                        std::vector<std::uint8_t>{0x0F, 0x01});
}

// A message of a plain VISCA body, in VISCA over IP's header (numbered when it leaves).
WireFrame ViscaIp(std::vector<std::uint8_t> message) {
    return *WireFrame::FromBytes(Protocol::ViscaOverIp,
                                 *visca::Wrap(visca::PayloadType::Command, 0, message));
}
// Pan-tilt drive left, zoom tele, focus stop, and the three stops: what a TELE press and its
// release are to a VISCA camera (Sony's command list).
const std::vector<std::uint8_t> kPanTiltStill = {0x81, 0x01, 0x06, 0x01, 0x01,
                                                 0x01, 0x03, 0x03, 0xFF};
const std::vector<std::uint8_t> kPanLeft = {0x81, 0x01, 0x06, 0x01, 0x0C, 0x01, 0x01, 0x03, 0xFF};
const std::vector<std::uint8_t> kZoomTele = {0x81, 0x01, 0x04, 0x07, 0x23, 0xFF};
const std::vector<std::uint8_t> kZoomStop = {0x81, 0x01, 0x04, 0x07, 0x00, 0xFF};
const std::vector<std::uint8_t> kFocusStop = {0x81, 0x01, 0x04, 0x08, 0x00, 0xFF};

struct Bench {
    Bench() {
        camera.transport = TransportKind::Udp;
        camera.endpoint = {QStringLiteral("127.0.0.1"), 52381, {}};
        camera.format.protocol = Protocol::ViscaOverIp;
        camera.wire_address = 1;
        exchanges.PaceWith([this](std::chrono::milliseconds wait, std::function<void()> work) {
            timers.push_back({now + wait, std::move(work)});
        });
        tap.Watch([this](const WireEvent& event) { seen.push_back(event); });
        // As the owner joins them.
        for (StandInTransport* transport : {&serial, &udp, &tcp}) {
            transport->ReportHeardTo([this](TransportKind kind, const Endpoint& from,
                                            std::span<const std::uint8_t> bytes) {
                exchanges.Heard(kind, from, bytes);
            });
            transport->ReportDeliveriesTo(
                [this](const OutgoingMessage& message, const Transport::Delivery& delivery) {
                    exchanges.Delivered(message, delivery);
                });
        }
    }

    // A command's parts, as the owner makes them.
    void Send(MessageKind kind, std::vector<std::vector<std::uint8_t>> parts,
              const Route* route = nullptr, int camera_number = 5) {
        for (std::size_t index = 0; index < parts.size(); ++index) {
            OutgoingMessage message;
            message.camera = camera_number;
            message.route = route != nullptr ? *route : camera;
            message.kind = kind;
            message.part = static_cast<std::uint8_t>(index);
            message.payload =
                message.route.format.protocol == Protocol::ViscaOverIp
                    ? ViscaIp(parts[index])
                    : *WireFrame::FromBytes(message.route.format.protocol, parts[index]);
            exchanges.Send(message);
        }
    }
    void Hear(const std::vector<std::uint8_t>& bytes, std::uint16_t port = 52381) {
        udp.Hear({QStringLiteral("127.0.0.1"), port, {}}, bytes);
    }
    // Moves the clock on, running the timers that come due, in their order.
    void TimePasses(std::chrono::milliseconds by) {
        const Clock::time_point until = now + by;
        for (;;) {
            const auto next =
                std::min_element(timers.begin(), timers.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            if (next == timers.end() || next->first > until) {
                break;
            }
            now = next->first;
            const std::function<void()> work = std::move(next->second);
            timers.erase(next);
            work();
        }
        now = until;
    }
    QStringList Results() const { return results; }

    Route camera;
    Clock::time_point now{};
    std::vector<std::pair<Clock::time_point, std::function<void()>>> timers;
    QStringList log;
    QStringList results;
    QStringList told;
    std::vector<WireEvent> seen;
    StandInTransport serial{TransportKind::Serial, log};
    StandInTransport udp{TransportKind::Udp, log};
    StandInTransport tcp{TransportKind::Tcp, log};
    WireTap tap;
    CameraExchanges exchanges{
        {[this](TransportKind kind) -> Transport& {
             return kind == TransportKind::Serial ? serial : kind == TransportKind::Tcp ? tcp : udp;
         },
         [this] { return now; },
         [this](const OutgoingMessage& message, const ExchangeResult& result) {
             results << QStringLiteral("%1 %2: %3")
                            .arg(message.kind == MessageKind::Stop     ? "stop"
                                 : message.kind == MessageKind::Motion ? "motion"
                                                                       : "other")
                            .arg(message.part)
                            .arg(ResultText(result));
         },
         [this](int number, const Route&, bool answering) {
             told << QStringLiteral("camera %1 %2")
                         .arg(number)
                         .arg(answering ? "answers" : "silent");
         },
         [this](int number, const Route&, bool refusing) {
             told << QStringLiteral("camera %1 %2")
                         .arg(number)
                         .arg(refusing ? "refuses numbers" : "takes numbers");
         },
         {},
         {}},
        tap};
};

}  // namespace

class TestCameraExchanges : public QObject {
    Q_OBJECT

private slots:
    // Every message reaches the tap once, named by the transport that carried it to its own
    // endpoint, saying whether it was taken; on a line that never answers the result is the
    // line's.
    void one_way_messages_end_with_their_transport_data() {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("result");
        QTest::newRow("serial, taken") << true << true << "serial"
                                       << "stop 0: taken";
        QTest::newRow("serial, refused") << true << false << "serial"
                                         << "stop 0: not sent: busy";
        QTest::newRow("udp, taken") << false << true << "udp 127.0.0.2:6000"
                                    << "stop 0: taken";
        QTest::newRow("udp, refused") << false << false << "udp 127.0.0.2:6000"
                                      << "stop 0: not sent: busy";
    }
    void one_way_messages_end_with_their_transport() {
        QFETCH(bool, serial);
        QFETCH(bool, taken);
        QFETCH(QString, link);
        QFETCH(QString, result);
        Bench bench;
        (serial ? bench.serial : bench.udp).refusal = taken ? QString() : QStringLiteral("busy");
        Route pelco;
        pelco.transport = serial ? TransportKind::Serial : TransportKind::Udp;
        pelco.endpoint = serial ? Endpoint{} : Endpoint{QStringLiteral("127.0.0.2"), 6000, {}};
        pelco.wire_address = 12;
        bench.Send(MessageKind::Stop, {{0xFF, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x0C}}, &pelco, 12);
        QCOMPARE(bench.seen.size(), std::size_t{1});
        QCOMPARE(bench.seen[0].link, link);
        QCOMPARE(bench.seen[0].delivered, taken);
        QCOMPARE(bench.seen[0].camera, 12);
        QCOMPARE(bench.Results(), QStringList{result});
    }

    // A message the serial line queued ends when the line says what became of it; one the queue
    // dropped for a newer one ends dropped.
    void queued_one_way_messages_end_on_their_delivery() {
        Bench bench;
        bench.serial.queue = true;
        Route pelco;
        pelco.wire_address = 1;
        bench.Send(MessageKind::Motion, {{0xFF, 0x01, 0x00, 0x04, 0x1F, 0x00, 0x24}}, &pelco, 1);
        bench.Send(MessageKind::Stop, {{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}}, &pelco, 1);
        QVERIFY(bench.Results().isEmpty());
        bench.serial.Deliver(bench.serial.queued[0], {Transport::Delivery::Fate::Dropped, {}});
        bench.serial.Deliver(bench.serial.queued[1],
                             {Transport::Delivery::Fate::Failed, QStringLiteral("unplugged")});
        QCOMPARE(bench.Results(), (QStringList{"motion 0: overtaken before it went",
                                               "stop 0: not sent: unplugged"}));
    }

    // Each table route goes to its own endpoint: the table gives the route, nothing is kept
    // between two messages of where the last one went; a camera in no list has none.
    void the_table_gives_each_camera_its_route_data() {
        QTest::addColumn<int>("flag_com");
        QTest::addColumn<int>("flag_lan");
        QTest::addColumn<int>("camera");
        QTest::addColumn<QString>("route");
        QTest::newRow("serial only") << 1 << 0 << 12 << "serial";
        QTest::newRow("both on: the network") << 1 << 1 << 1 << "127.0.0.1:6000";
        QTest::newRow("lan only") << 0 << 1 << 2 << "127.0.0.1:6000";
        QTest::newRow("both off: the network") << 0 << 0 << 1 << "127.0.0.1:6000";
        QTest::newRow("the second list") << 0 << 1 << 64 << "127.0.0.2:6000";
        QTest::newRow("in no list") << 0 << 1 << 0 << "none";
        QTest::newRow("past 64") << 0 << 1 << 65 << "none";
    }
    void the_table_gives_each_camera_its_route() {
        QFETCH(int, flag_com);
        QFETCH(int, flag_lan);
        QFETCH(int, camera);
        QFETCH(QString, route);
        Settings settings = DefaultSettings();
        settings.FlagCom = flag_com;
        settings.FlagLan = flag_lan;
        settings.IPPort = 6000;
        settings.IPAddress[0] = InetAddr(QStringLiteral("127.0.0.1"));
        settings.IPAddress[1] = InetAddr(QStringLiteral("127.0.0.2"));
        settings.StringNum[0] = QStringLiteral("1-10");
        settings.StringNum[1] = QStringLiteral("11-64");
        const Route given = CameraTable(settings).RouteFor(camera);
        const QString text =
            given.transport == TransportKind::Serial ? QStringLiteral("serial")
            : HasRoute(given)
                ? QStringLiteral("%1:%2").arg(given.endpoint.host).arg(given.endpoint.port)
                : QStringLiteral("none");
        QCOMPARE(text, route);
    }

    void a_camera_without_an_endpoint_gets_nothing() {
        Bench bench;
        Route nowhere;
        nowhere.transport = TransportKind::Udp;
        bench.Send(MessageKind::Stop, {{0xFF, 0x41, 0x00, 0x00, 0x00, 0x00, 0x41}}, &nowhere, 65);
        QVERIFY(bench.log.isEmpty());
        QCOMPARE(bench.seen.size(), std::size_t{1});
        QCOMPARE(bench.seen[0].note,
                 QStringLiteral("no endpoint for camera 65, not sent: FF 41 00 00 00 00 41"));
        QCOMPARE(bench.Results(), QStringList{"stop 0: not sent: no endpoint"});
    }

    // One message in flight: the next waits for the answer to the one before. The numbering's
    // reset goes first; every message carries the next number.
    void the_next_message_waits_for_the_answer() {
        Bench bench;
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x04, 0x3F, 0x02, 0x01, 0xFF}});
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x04, 0x3F, 0x02, 0x02, 0xFF}});
        QCOMPARE(bench.log, (QStringList{"udp 127.0.0.1:52381 #0 01",
                                         "udp 127.0.0.1:52381 #1 81 01 04 3F 02 01 FF"}));
        // A completion that names none of our numbers belongs to a message answered before.
        bench.Hear(Completion(0));
        QCOMPARE(bench.log.size(), 2);
        bench.Hear(Ack(1));
        QCOMPARE(bench.log.last(), QStringLiteral("udp 127.0.0.1:52381 #2 81 01 04 3F 02 02 FF"));
        QCOMPARE(bench.Results(), QStringList{"other 0: taken"});
    }

    // A stop goes at once beside the message in flight, and takes every queued part of the drive
    // (zoom and focus too) and a preset recall out of the queue; the stop's own parts go one by
    // one, first; what else waited keeps its order.
    void a_stop_goes_first_and_clears_every_axis() {
        Bench bench;
        bench.Send(MessageKind::Motion, {kPanTiltStill, kZoomTele, kFocusStop});
        OutgoingMessage recall;
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x04, 0x3F, 0x01, 0x00, 0xFF}});  // store
        bench.log.clear();
        bench.Send(MessageKind::Stop, {kPanTiltStill, kZoomStop, kFocusStop});
        QCOMPARE(bench.log, QStringList{"udp 127.0.0.1:52381 #2 81 01 06 01 01 01 03 03 FF"});
        QCOMPARE(bench.Results(), (QStringList{"motion 1: overtaken before it went",
                                               "motion 2: overtaken before it went"}));
        bench.Hear(Ack(2));
        bench.Hear(Ack(1));
        bench.Hear(Ack(3));
        bench.Hear(Ack(4));
        QCOMPARE(bench.log, (QStringList{"udp 127.0.0.1:52381 #2 81 01 06 01 01 01 03 03 FF",
                                         "udp 127.0.0.1:52381 #3 81 01 04 07 00 FF",
                                         "udp 127.0.0.1:52381 #4 81 01 04 08 00 FF",
                                         "udp 127.0.0.1:52381 #5 81 01 04 3F 01 00 FF"}));
    }

    // A drive in flight when the stop came is never sent again, however long its answer takes:
    // nothing starts an axis after the stop.
    void nothing_older_than_the_stop_goes_again() {
        Bench bench;
        bench.Send(MessageKind::Motion, {kPanLeft});
        bench.Send(MessageKind::Stop, {kPanTiltStill});
        bench.log.clear();
        bench.TimePasses(5s);
        QVERIFY2(!bench.log.join('\n').contains(QStringLiteral("06 01 0C 01 01 03")),
                 qPrintable(bench.log.join('\n')));
        QVERIFY(bench.Results().contains(QStringLiteral("motion 0: no answer")));
        QVERIFY(bench.Results().contains(QStringLiteral("stop 0: no answer")));
    }

    // No answer: the message goes once more, with a fresh number; a stop is its owner's to send
    // again, and ends unanswered. The camera is said to be silent after two seconds without an
    // answer, once, and answering again only after two seconds of answers.
    void silence_is_told_once_and_does_not_flap() {
        Bench bench;
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x06, 0x04, 0xFF}});
        bench.TimePasses(1s);
        QCOMPARE(bench.log.last(), QStringLiteral("udp 127.0.0.1:52381 #2 81 01 06 04 FF"));
        bench.TimePasses(1s);
        QCOMPARE(bench.told, QStringList{"camera 5 silent"});
        QCOMPARE(bench.Results(), QStringList{"other 0: no answer"});
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x06, 0x04, 0xFF}});
        bench.Hear(Ack(3));
        bench.TimePasses(500ms);
        QCOMPARE(bench.told.size(), 1);
        bench.TimePasses(2s);
        QCOMPARE(bench.told, (QStringList{"camera 5 silent", "camera 5 answers"}));
    }

    // Answers that carry none of our numbers (a camera that echoes 0), or that come from another
    // port of the camera's host, are matched by order: the camera goes at its own pace.
    void answers_without_our_numbers_go_by_order_data() {
        QTest::addColumn<quint32>("sequence");
        QTest::addColumn<quint16>("port");
        QTest::newRow("no number echoed") << quint32{0} << quint16{52381};
        QTest::newRow("another camera's numbering") << quint32{77777} << quint16{52381};
        QTest::newRow("from another port") << quint32{1} << quint16{52380};
    }
    void answers_without_our_numbers_go_by_order() {
        QFETCH(quint32, sequence);
        QFETCH(quint16, port);
        Bench bench;
        bench.Send(MessageKind::Motion, {kPanLeft});
        bench.Send(MessageKind::Stop, {kPanTiltStill, kZoomStop, kFocusStop});
        bench.TimePasses(10ms);
        for (int answer = 0; answer < 4; ++answer) {
            bench.Hear(Ack(sequence), port);
            bench.TimePasses(10ms);
        }
        QCOMPARE(bench.Results(), (QStringList{"motion 0: taken", "stop 0: taken", "stop 1: taken",
                                               "stop 2: taken"}));
        QVERIFY(bench.told.isEmpty());
    }

    // A camera that answers late is waited for at its own pace; an answer to a message already
    // given up still says it went (so that a stop counts as taken). A stop is given up sooner
    // than other messages (within a second), so that it is soon sent again after a cut.
    void a_late_answer_still_counts() {
        Bench bench;
        bench.Send(MessageKind::Stop, {kPanTiltStill});
        bench.TimePasses(CameraExchanges::kShortestStopTime);
        QCOMPARE(bench.Results(), QStringList{"stop 0: no answer"});
        bench.TimePasses(1200ms);
        bench.Hear(Ack(1));
        QCOMPARE(bench.Results(), (QStringList{"stop 0: no answer", "stop 0: taken"}));
        // Learnt: the next message is waited for twice as long as this camera took, not sent
        // again after the usual second.
        bench.log.clear();
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x06, 0x04, 0xFF}});
        bench.TimePasses(2s);
        bench.Hear(Ack(2));
        QCOMPARE(bench.log.size(), 1);
        QCOMPARE(bench.Results().last(), QStringLiteral("other 0: taken"));
    }

    // A stop the camera refuses ("buffer full", "not executable") ends refused, with the
    // camera's reason: its owner must send it again.
    void a_refused_stop_ends_refused_data() {
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QString>("result");
        QTest::newRow("buffer full")
            << QByteArray("\x90\x60\x03\xFF", 4) << "stop 0: refused: buffer full";
        QTest::newRow("not executable")
            << QByteArray("\x90\x61\x41\xFF", 4) << "stop 0: refused: not executable";
    }
    void a_refused_stop_ends_refused() {
        QFETCH(QByteArray, error);
        QFETCH(QString, result);
        Bench bench;
        bench.Send(MessageKind::Stop, {kPanTiltStill});
        bench.Hear(Reply(1, std::vector<std::uint8_t>(error.begin(), error.end())));
        QCOMPARE(bench.Results(), QStringList{result});
    }

    // A numbering error resets the numbering and sends the message again under it. A camera that
    // refuses every number has it reset a few times a second at most, and the operator is told
    // once; the message is not lost meanwhile.
    void numbering_errors_are_bounded() {
        Bench bench;
        bench.Send(MessageKind::Stop, {kPanTiltStill});
        for (int second = 0; second < 10; ++second) {
            for (int step = 0; step < 100; ++step) {
                bench.Hear(NumberingError(0));
                bench.TimePasses(10ms);
            }
        }
        const qsizetype resets = bench.log.count(QStringLiteral("udp 127.0.0.1:52381 #0 01"));
        QVERIFY2(resets >= 5 && resets <= qsizetype{10} * (CameraExchanges::kResetsPerSecond + 1),
                 qPrintable(QString::number(resets)));
        QCOMPARE(bench.told, QStringList{"camera 5 refuses numbers"});
        QVERIFY(bench.Results().isEmpty());
        bench.TimePasses(3s);
        bench.Hear(Ack(bench.log.size()));
        bench.TimePasses(3s);
        QVERIFY(bench.Results().contains(QStringLiteral("stop 0: taken")));
        QCOMPARE(bench.told, (QStringList{"camera 5 refuses numbers", "camera 5 takes numbers"}));
    }

    // Cameras count from 1 after a reset, or from 0: one that refuses the first number learns
    // the keypad to count its way.
    void the_numbering_follows_the_camera() {
        Bench bench;
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x06, 0x04, 0xFF}});
        bench.Hear(NumberingError(1));
        QCOMPARE(
            bench.log,
            (QStringList{"udp 127.0.0.1:52381 #0 01", "udp 127.0.0.1:52381 #1 81 01 06 04 FF",
                         "udp 127.0.0.1:52381 #0 01", "udp 127.0.0.1:52381 #0 81 01 06 04 FF"}));
    }

    // New settings end what waits: a timer still pending finds nothing to do.
    void forgetting_ends_what_waits() {
        Bench bench;
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x06, 0x04, 0xFF}});
        bench.Send(MessageKind::Other, {{0x81, 0x01, 0x06, 0x04, 0xFF}});
        bench.exchanges.Forget();
        bench.TimePasses(5s);
        QCOMPARE(bench.log.size(), 2);
        QCOMPARE(bench.Results(), (QStringList{"other 0: not sent: the settings changed",
                                               "other 0: not sent: the settings changed"}));
    }
};

QTEST_GUILESS_MAIN(TestCameraExchanges)
#include "test_camera_exchanges.moc"
