// The keypad program killed (SIGKILL) while it holds an ONVIF camera's move: the move's renewals
// end with it, so a camera that honours Timeout stops within 2 s by itself, while one that
// ignores Timeout runs on (nothing but a Stop stops it: the documented risk of such cameras).
// The keypad is the real program on settings of its own, its row and password in its files,
// driven through its remote control; the camera is the virtual ONVIF camera on loopback.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "onvif/virtual_onvif_camera.h"
#include "settings/credentials_file.h"
#include "support/keypad_on_settings.h"

class TestOnvifKeypadKilled : public QObject {
    Q_OBJECT

private slots:
    void a_killed_keypad_leaves_only_a_camera_that_ignores_timeout_moving_data() {
        QTest::addColumn<bool>("ignores_timeout");
        QTest::newRow("honours Timeout") << false;
        QTest::newRow("ignores-timeout") << true;
    }
    void a_killed_keypad_leaves_only_a_camera_that_ignores_timeout_moving() {
        QFETCH(bool, ignores_timeout);
        OnvifQuirks quirks;
        quirks.ignores_timeout = ignores_timeout;
        VirtualOnvifCamera camera(quirks);
        QTemporaryDir home;
        KeypadOnSettings keypad(home.path(), KeypadOnSettings::FreePort(), [&](QSettings& raw) {
            raw.setValue("Settings/FlagLan", 0);
            raw.setValue(
                "Cameras/1",
                QStringLiteral("onvif %1 user %2").arg(camera.Url().toString(), kCredentials.user));
            CredentialsFile(QFileInfo(raw.fileName()).absolutePath())
                .Keep(1, kCredentials.password);
        });
        // Pressed until the camera turns: the keypad opens its links after its first paint.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return keypad.Press(1, "right") &&
                                QTest::qWaitFor(
                                    [&] { return camera.Moving() == QLatin1String("right"); }, 500);
                     },
                     KeypadOnSettings::kWaitMs),
                 qPrintable(
                     keypad.Wire().split('\n').filter(QStringLiteral("talvero.wire")).join('\n')));
        // Held past the move's Timeout: renewed.
        QTest::qWait(1500);
        QCOMPARE(camera.Moving(), QStringLiteral("right"));
        keypad.Kill();
        if (ignores_timeout) {
            QTest::qWait(2500);
            QCOMPARE(camera.Moving(), QStringLiteral("right"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("none"), 2000);
        }
    }
};

QTEST_GUILESS_MAIN(TestOnvifKeypadKilled)
#include "test_onvif_keypad_killed.moc"
