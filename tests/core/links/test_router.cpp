// Link choice and endpoint switching of every dispatched frame, with recording link stand-ins.
#include <QTest>

#include "links/router.h"
#include "protocol/frame_description.h"
#include "protocol/motion_frames.h"

namespace {

// Records what routing asks of the links, with the destination at the time of each send.
struct LinkLog {
    explicit LinkLog(const RoutingState& routing) : routing(routing) {}
    const RoutingState& routing;
    QStringList events;
    bool links_take_frames = true;
};

struct SerialStandIn final : Link {
    explicit SerialStandIn(LinkLog& log) : log(log) {}
    bool Send(const WireFrame& frame) override {
        log.events << QStringLiteral("serial ") + FrameToHex(frame);
        return log.links_take_frames;
    }
    QString Name() const override { return SerialLinkName(QStringLiteral("/dev/ttyUSB0")); }
    AssemblyBuffer& Buffer() override { return buffer; }
    LinkLog& log;
    AssemblyBuffer buffer;
};

struct NetworkStandIn final : Link {
    explicit NetworkStandIn(LinkLog& log) : log(log) {}
    bool Send(const WireFrame& frame) override {
        log.events << QStringLiteral("send %1 to %2")
                          .arg(FrameToHex(frame), InetNtoa(log.routing.current_destination));
        return log.links_take_frames;
    }
    QString Name() const override {
        return UdpLinkName(InetNtoa(log.routing.current_destination), 6000);
    }
    AssemblyBuffer& Buffer() override { return buffer; }
    LinkLog& log;
    AssemblyBuffer buffer;
};

struct Fixture {
    explicit Fixture(int flag_com, int flag_lan) {
        settings.FlagCom = flag_com;
        settings.FlagLan = flag_lan;
        settings.IPAddress[0] = InetAddr(QStringLiteral("127.0.0.1"));
        settings.IPAddress[1] = InetAddr(QStringLiteral("127.0.0.2"));
        settings.StringNum[0] = QStringLiteral("1-10");
        settings.StringNum[1] = QStringLiteral("11-64");
        router.BuildAddressTable();
        router.PointAt(1);
    }
    Settings settings = DefaultSettings();
    RoutingState routing;
    LinkLog links{routing};
    SerialStandIn serial{links};
    NetworkStandIn network{links};
    NetworkStandIn stream{links};  // no route here takes the stream link
    WireTap tap;
    Router router{settings, routing, serial, network, stream, tap};
};

}  // namespace

class TestRouter : public QObject {
    Q_OBJECT

private slots:
    // Every frame reaches the tap once, after the link had it, named by the link that carried it
    // (the endpoint it was moved to) and saying whether the link took it.
    void every_frame_reaches_the_tap_with_its_link_data() {
        QTest::addColumn<int>("flag_lan");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("link");
        QTest::newRow("serial, taken") << 0 << true << "serial /dev/ttyUSB0";
        QTest::newRow("serial, refused") << 0 << false << "serial /dev/ttyUSB0";
        QTest::newRow("network, taken") << 1 << true << "udp 127.0.0.2:6000";
        QTest::newRow("network, refused") << 1 << false << "udp 127.0.0.2:6000";
    }
    void every_frame_reaches_the_tap_with_its_link() {
        QFETCH(int, flag_lan);
        QFETCH(bool, taken);
        QFETCH(QString, link);
        Fixture f(1, flag_lan);
        f.links.links_take_frames = taken;
        std::vector<WireEvent> seen;
        f.tap.Watch([&](const WireEvent& event) {
            QVERIFY(!f.links.events.isEmpty());
            seen.push_back(event);
        });
        f.router.DispatchFrame(BuildStopFrame(12));
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(int(seen[0].direction), int(WireDirection::Sent));
        QCOMPARE(seen[0].link, link);
        QCOMPARE(seen[0].delivered, taken);
        QCOMPARE(FrameToHex(seen[0].frame), QStringLiteral("FF 0C 00 00 00 00 0C"));
    }

    void serial_only_when_com_on_and_lan_off() {
        Fixture f(1, 0);
        f.router.DispatchFrame(BuildStopFrame(12));
        QCOMPARE(f.links.events, QStringList{"serial FF 0C 00 00 00 00 0C"});
    }

    void network_for_the_other_flag_combinations_data() {
        QTest::addColumn<int>("flag_com");
        QTest::addColumn<int>("flag_lan");
        QTest::newRow("both set") << 1 << 1;
        QTest::newRow("lan only") << 0 << 1;
        QTest::newRow("both clear") << 0 << 0;
    }

    void network_for_the_other_flag_combinations() {
        QFETCH(int, flag_com);
        QFETCH(int, flag_lan);
        Fixture f(flag_com, flag_lan);
        f.router.DispatchFrame(BuildStopFrame(1));
        QCOMPARE(f.links.events, QStringList{"send FF 01 00 00 00 00 01 to 127.0.0.1"});
    }

    // Moving between endpoints only points the send socket elsewhere: nothing is restarted.
    void each_frame_goes_to_its_endpoint_without_a_restart() {
        Fixture f(0, 1);
        f.router.DispatchFrame(BuildStopFrame(2));   // same endpoint as address 1
        f.router.DispatchFrame(BuildStopFrame(64));  // the second endpoint
        f.router.DispatchFrame(BuildStopFrame(11));  // still the second
        f.router.DispatchFrame(BuildStopFrame(3));   // back to the first
        QCOMPARE(f.links.events, QStringList({
                                     "send FF 02 00 00 00 00 02 to 127.0.0.1",
                                     "send FF 40 00 00 00 00 40 to 127.0.0.2",
                                     "send FF 0B 00 00 00 00 0B to 127.0.0.2",
                                     "send FF 03 00 00 00 00 03 to 127.0.0.1",
                                 }));
    }

    // A camera that no list names has no route on the network: nothing is sent, wherever the
    // link pointed before, and the tap notes what was not sent. Relayed frames keep to the same
    // rule.
    void a_camera_in_no_list_gets_nothing_on_the_network() {
        Fixture f(1, 1);
        QStringList notes;
        f.tap.Watch([&](const WireEvent& event) {
            if (event.direction == WireDirection::Note) {
                notes << event.note;
            }
        });
        f.router.DispatchFrame(BuildStopFrame(64));
        f.links.events.clear();
        f.router.DispatchFrame(BuildStopFrame(0));
        f.router.DispatchFrame(BuildStopFrame(65));
        f.router.RelayFrame(BuildStopFrame(255));
        QCOMPARE(f.links.events, QStringList());
        QCOMPARE(notes,
                 QStringList({"no endpoint for camera 0, not sent: FF 00 00 00 00 00 00",
                              "no endpoint for camera 65, not sent: FF 41 00 00 00 00 41",
                              "no endpoint for camera 255, not sent: FF FF 00 00 00 00 FF"}));
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "test_router.moc"
