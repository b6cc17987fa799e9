// The demonstration's site: its ONVIF cameras 9 and 10 have rows and log in with the demo's own
// passwords, and the keypad drives them over HTTP on loopback; camera 10, without a working Stop,
// is stopped by a move at no speed.
#include <QTest>

#include "application.h"
#include "demo.h"

class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void the_onvif_cameras_are_driven_with_the_demos_login() {
        Demo demo;
        QCOMPARE(demo.Error(), QString());
        Application talvero(
            demo.Store(), [&demo](Settings& settings) { demo.Configure(settings); },
            &demo.Credentials());
        Station& station = talvero.GetStation();
        QStringList exchanges;
        station.WatchWire([&](const WireEvent& event) {
            if (event.exchange) {
                exchanges << QStringLiteral("%1 %2")
                                 .arg(event.camera)
                                 .arg(event.exchange->Summary().section(QLatin1Char(' '), 0, -3));
            }
        });
        for (const int camera : {9, 10}) {
            QCOMPARE(station.settings.CameraRows.at(camera).user, QStringLiteral("operator"));
            station.SendTo(camera, DriveFor(Motion::Right, KeypadSpeed(50)));
            QTRY_VERIFY_WITH_TIMEOUT(station.Ledger().IsMoving(camera), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(
                exchanges.contains(
                    QStringLiteral("%1 ContinuousMove pan 0.50 tilt 0.00 → 200 OK").arg(camera)),
                5000);
            station.SendTo(camera, Drive{});
            QTRY_VERIFY_WITH_TIMEOUT(!station.Ledger().IsMoving(camera), 5000);
        }
        QVERIFY2(exchanges.contains(QStringLiteral("9 Stop → 200 OK")),
                 qPrintable(exchanges.join('\n')));
        QVERIFY2(
            exchanges.contains(QStringLiteral("10 ContinuousMove pan 0.00 tilt 0.00 → 200 OK")),
            qPrintable(exchanges.join('\n')));
    }
};

QTEST_MAIN(TestDemo)
#include "test_demo.moc"
