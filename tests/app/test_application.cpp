// Start-up and shutdown through the application: defaults on a first start, damaged values
// reported once, the opacity kept from one run to the next.
#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "support/loopback_udp.h"
#include "widgets/icon_button.h"

namespace {

constexpr int kRunLimitMs = 20000;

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

// Runs the application. Every message box that comes up is read and closed; once the keypad is
// up, `drive` works it, and the keypad is then closed whatever drive did, so a failed check inside
// it ends the run at once. A run that has not ended by the limit is ended too.
struct DrivenRun {
    QStringList boxes;
    bool driven = false;
    bool timed_out = false;

    void Run(Application& app, const std::function<void(KeypadWindow&)>& drive) {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    boxes << box->text();
                    box->accept();
                    return;
                }
                auto* keypad = qobject_cast<KeypadWindow*>(widget);
                if (keypad != nullptr && keypad->isVisible() && !driven) {
                    driven = true;
                    drive(*keypad);
                    if (keypad->isVisible()) {
                        keypad->reject();
                    }
                    return;
                }
            }
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&] {
            timed_out = true;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        poll.start();
        limit.start(kRunLimitMs);
        app.Run();
    }
};

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void first_start_writes_the_defaults() {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath("Talvero.conf"));
        Application app(store);
        QCOMPARE(app.GetStation().settings, DefaultSettings());
        QVERIFY(app.SettingsReset().empty());
        QCOMPARE(QSettings(dir.filePath("Talvero.conf"), QSettings::IniFormat)
                     .value("Settings/StringNum")
                     .toString(),
                 QStringLiteral("1-64"));
    }

    // A hand edit that broke two values costs those two alone; the operator is told once, before
    // the keypad, which values took which defaults.
    void damaged_values_are_reset_alone_and_reported_once() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Talvero.conf");
        WriteLoopbackStore(path);
        {
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue("Settings/StringNum2", "5-9");
            raw.setValue("Settings/IPAddress3", "127.0.0.3");
            raw.setValue("Settings/BaudRate", "abc");
            raw.remove("Settings/Hue");
            raw.setValue("Gamepad/Deadzone", "half");
        }
        SettingsStore store(path);
        Application app(store);
        DrivenRun run;
        run.Run(app, [](KeypadWindow&) {});
        QVERIFY(!run.timed_out);
        QVERIFY(run.driven);
        QCOMPARE(run.boxes, QStringList{"Some stored settings could not be read and were reset "
                                        "to their defaults:\nBaudRate = 2400\nHue = 220\n"
                                        "Gamepad/Deadzone = 15"});
        const QSettings stored(path, QSettings::IniFormat);
        QCOMPARE(stored.value("Settings/StringNum2").toString(), QStringLiteral("5-9"));
        QCOMPARE(stored.value("Settings/IPAddress3").toString(), QStringLiteral("127.0.0.3"));
        QCOMPARE(stored.value("Settings/BaudRate").toString(), QStringLiteral("2400"));
        QCOMPARE(app.GetStation().settings.StringNum[1], QStringLiteral("5-9"));
    }

    // Exit after two opacity steps stores the new opacity, and the next start fades in to it.
    void exit_keeps_the_opacity_for_the_next_start() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Talvero.conf");
        WriteLoopbackStore(path);
        SettingsStore store(path);
        {
            Application app(store);
            DrivenRun run;
            run.Run(app, [](KeypadWindow& keypad) {
                QTRY_VERIFY(!keypad.IsFadingIn());
                keypad.StepAlphaDown();
                keypad.StepAlphaDown();
                QTest::mouseClick(FindControl<IconButton>(keypad, keypad_ids::kExit),
                                  Qt::LeftButton);
            });
            QVERIFY(run.driven && !run.timed_out);
            QCOMPARE(int(app.HueToSave()), 210);
        }
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("Settings/Hue").toInt(), 210);

        Application next(store);
        QCOMPARE(int(next.GetStation().settings.Hue), 210);
        DrivenRun run;
        run.Run(next, [](KeypadWindow& keypad) {
            QCOMPARE(int(keypad.TargetAlpha()), 210);
            QTRY_COMPARE(int(keypad.CurrentAlpha()), 210);
        });
        QVERIFY(run.driven && !run.timed_out);
        QVERIFY(run.boxes.isEmpty());
    }
};

QTEST_MAIN(TestApplication)
#include "test_application.moc"
