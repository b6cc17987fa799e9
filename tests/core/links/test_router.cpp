// Link choice and endpoint switching of every dispatched frame, with recording link stand-ins.
#include <QTest>

#include "links/router.h"
#include "protocol/frame_description.h"
#include "protocol/motion_frames.h"

namespace {

// Records what routing asks of the links, with the destination at the time of each send.
struct LinkLog : SerialFrameWriter, NetworkFrameSender {
    explicit LinkLog(const RoutingState& routing) : routing(routing) {}
    void WriteSerialFrame(const WireFrame& frame) override {
        events << QStringLiteral("serial ") + FrameToHex(frame);
    }
    void RestartSendSocket() override {}
    void RestartNetwork() override {
        events << QStringLiteral("restart ") + InetNtoa(routing.current_destination);
    }
    void SendNetworkFrame(const WireFrame& frame) override {
        events << QStringLiteral("send %1 to %2")
                      .arg(FrameToHex(frame), InetNtoa(routing.current_destination));
    }
    const RoutingState& routing;
    QStringList events;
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
    Router router{settings, routing, links, links};
};

}  // namespace

class TestRouter : public QObject {
    Q_OBJECT

private slots:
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

    void restarts_only_when_the_destination_changes() {
        Fixture f(0, 1);
        f.router.DispatchFrame(BuildStopFrame(2));   // same endpoint as address 1
        f.router.DispatchFrame(BuildStopFrame(64));  // the second endpoint
        f.router.DispatchFrame(BuildStopFrame(11));  // still the second
        f.router.DispatchFrame(BuildStopFrame(3));   // back to the first
        QCOMPARE(f.links.events, QStringList({
                                     "send FF 02 00 00 00 00 02 to 127.0.0.1",
                                     "restart 127.0.0.2",
                                     "send FF 40 00 00 00 00 40 to 127.0.0.2",
                                     "send FF 0B 00 00 00 00 0B to 127.0.0.2",
                                     "restart 127.0.0.1",
                                     "send FF 03 00 00 00 00 03 to 127.0.0.1",
                                 }));
    }

    void address_above_64_goes_to_the_current_destination() {
        Fixture f(1, 1);
        f.router.DispatchFrame(BuildStopFrame(64));
        f.links.events.clear();
        f.router.DispatchFrame(BuildStopFrame(65));
        f.router.DispatchFrame(BuildStopFrame(255));
        QCOMPARE(f.links.events, QStringList({"send FF 41 00 00 00 00 41 to 127.0.0.2",
                                              "send FF FF 00 00 00 00 FF to 127.0.0.2"}));
    }

    void address_0_goes_to_the_fallback_endpoint() {
        Fixture f(0, 1);
        f.router.DispatchFrame(BuildStopFrame(0));
        QCOMPARE(f.links.events, QStringList({"restart 192.168.0.93",
                                              "send FF 00 00 00 00 00 00 to 192.168.0.93"}));
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "test_router.moc"
