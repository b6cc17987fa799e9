// Start-up and shutdown through the application: defaults on a first start, the opacity kept
// from one run to the next.
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/application.h"
#include "keypad/icon_button.h"
#include "keypad/keypad_window.h"
#include "support/loopback_udp.h"

namespace {

// A complete store whose endpoints are all on loopback, at a port nobody holds.
void WriteLoopbackStore(const QString& path) {
    SettingsStore store(path);
    Settings settings;
    store.WriteDefaultSettings(settings);
    QSettings raw(path, QSettings::IniFormat);
    raw.setValue("Settings/IPPort", FreeUdpPort());
    for (const char* name : {"IPAddress", "IPAddress2", "IPAddress3", "IPAddress4", "IPAddress5",
                             "IPAddress6", "IPAddress7", "IPAddress8"}) {
        raw.setValue(QStringLiteral("Settings/") + QLatin1String(name), "127.0.0.1");
    }
}

CHelvaneDlg* RunningKeypad() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* keypad = qobject_cast<CHelvaneDlg*>(widget); keypad && keypad->isVisible()) {
            return keypad;
        }
    }
    return nullptr;
}

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void first_start_writes_the_defaults() {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath("Talvero.conf"));
        CHelvaneApp app(store);
        QCOMPARE(app.GetStation().settings, DefaultSettings());
        QCOMPARE(QSettings(dir.filePath("Talvero.conf"), QSettings::IniFormat)
                     .value("Settings/StringNum")
                     .toString(),
                 QStringLiteral("1-64"));
    }

    // Exit after two opacity steps stores the new opacity, and the next start fades in to it.
    void exit_keeps_the_opacity_for_the_next_start() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Talvero.conf");
        WriteLoopbackStore(path);
        SettingsStore store(path);
        {
            CHelvaneApp app(store);
            QTimer::singleShot(0, [] {
                CHelvaneDlg* keypad = RunningKeypad();
                QVERIFY(keypad != nullptr);
                QTRY_VERIFY(!keypad->IsFadingIn());
                keypad->StepAlphaDown();
                keypad->StepAlphaDown();
                QTest::mouseClick(keypad->ControlById<CButtonST>(1), Qt::LeftButton);
            });
            app.Run();
            QCOMPARE(int(app.HueToSave()), 210);
        }
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("Settings/Hue").toInt(), 210);

        CHelvaneApp next(store);
        QCOMPARE(int(next.GetStation().settings.Hue), 210);
        QTimer::singleShot(0, [] {
            CHelvaneDlg* keypad = RunningKeypad();
            QVERIFY(keypad != nullptr);
            QCOMPARE(int(keypad->TargetAlpha()), 210);
            QTRY_COMPARE(int(keypad->CurrentAlpha()), 210);
            keypad->reject();
        });
        next.Run();
    }
};

QTEST_MAIN(TestApplication)
#include "test_application.moc"
