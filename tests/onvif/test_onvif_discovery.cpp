// WS-Discovery over loopback multicast (run under with_loopback_multicast.sh): our probe finds
// the virtual camera's responder, once however often it answers, and talvero-cli discover lists
// it.
#include <QSignalSpy>
#include <QTest>

#include "cli_run.h"
#include "onvif/discovery_probe.h"
#include "onvif/discovery_responder.h"

class TestOnvifDiscovery : public QObject {
    Q_OBJECT

private slots:
    void probe_finds_the_camera_once();
    void tool_lists_the_camera();
};

void TestOnvifDiscovery::probe_finds_the_camera_once() {
    DiscoveryResponder camera(QHostAddress(QHostAddress::LocalHost), 8123);
    QCOMPARE(camera.Start(), QString());
    DiscoveryProbe probe;
    QSignalSpy finished(&probe, &DiscoveryProbe::Finished);
    QVERIFY2(probe.Start(std::chrono::milliseconds(800)), qPrintable(probe.Problems().join(';')));
    QVERIFY(finished.wait(5000));
    // The probe went three times and the camera answered each; it is listed once.
    const auto ours = std::count_if(
        probe.Cameras().begin(), probe.Cameras().end(),
        [&](const ws_discovery::ProbeMatch& found) { return found.endpoint == camera.Endpoint(); });
    QCOMPARE(ours, 1);
    const auto found =
        std::find_if(probe.Cameras().begin(), probe.Cameras().end(),
                     [&](const auto& each) { return each.endpoint == camera.Endpoint(); });
    QCOMPARE(found->xaddrs,
             std::vector<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8123/onvif/device_service"))});
    QCOMPARE(found->name, QStringLiteral("Talvero camera"));
}

void TestOnvifDiscovery::tool_lists_the_camera() {
    DiscoveryResponder camera(QHostAddress(QHostAddress::LocalHost), 8124);
    QCOMPARE(camera.Start(), QString());
    const CliRun run =
        Run({QStringLiteral("discover"), QStringLiteral("--timeout"), QStringLiteral("0.8")});
    QCOMPARE(run.exit_code, 0);
    QVERIFY2(
        run.out.contains(QStringLiteral("http://127.0.0.1:8124/onvif/device_service name "
                                        "\"Talvero camera\" hardware \"virtual-dome\" endpoint ") +
                         camera.Endpoint()),
        qPrintable(run.out));
}

QTEST_MAIN(TestOnvifDiscovery)
#include "test_onvif_discovery.moc"
