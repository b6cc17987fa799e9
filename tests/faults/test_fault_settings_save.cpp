// Saves that cannot reach the settings file, a store refused at start, the opacity kept at close.
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "config/config_dialog.h"
#include "config/config_ids.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "support/recording_links.h"
#include "widgets/icon_button.h"

namespace {

constexpr int kRunLimitMs = 20000;

// The offscreen platform cannot show opacity and says so at every fade step.
QtMessageHandler g_next_handler = nullptr;

void QuietAboutOffscreenLimits(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    if (!message.startsWith(QLatin1String("This plugin does not support"))) {
        g_next_handler(type, context, message);
    }
}

// No link is enabled: nothing here opens a socket or a port.
Settings Unlinked(std::uint8_t hue) {
    Settings settings = DefaultSettings();
    settings.FlagLan = 0;
    settings.FlagCom = 0;
    settings.Hue = hue;
    settings.Left = 40;
    settings.Top = 40;
    return settings;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings folder in a temporary home that can be taken away and given back: a file then
// stands where the folder was, so no write can reach the settings (as root as well).
struct SettingsFolder {
    SettingsFolder() { QDir().mkdir(folder); }

    void Write(const Settings& settings) {
        SettingsStore store(path);
        Settings written = settings;
        QCOMPARE(store.WriteDefaultSettings(written), StoreFailure());
        QCOMPARE(store.SaveSettings(settings, Position(settings)), StoreFailure());
        QCOMPARE(store.WriteHue(settings.Hue), StoreFailure());
        GamepadSettings gamepad;
        store.LoadGamepadSettings(gamepad);
    }
    void TakeAway() {
        QVERIFY(QDir(home.path()).rename(QStringLiteral("Ostrevan"), QStringLiteral("away")));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    void GiveBack() {
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir(home.path()).rename(QStringLiteral("away"), QStringLiteral("Ostrevan")));
    }
    QString CannotWrite() const {
        return QStringLiteral("Cannot write %1: not a directory").arg(path);
    }

    struct Position final : WindowPositionSource {
        explicit Position(const Settings& settings) : at(settings.Left, settings.Top) {}
        std::optional<QPoint> MainWindowPosition() const override { return at; }
        QPoint at;
    };

    QTemporaryDir home;
    QString folder = home.filePath(QStringLiteral("Ostrevan"));
    QString path = folder + QStringLiteral("/Talvero.conf");
};

// Runs the application to its end. Every message box is read and closed; `at_keypad` acts on
// the keypad in the first turn of the event loop after it is shown (its fade-in has taken its
// first step), and the keypad is closed after it if still open. A run past the limit is ended.
class DrivenRun : public QObject {
public:
    QStringList boxes;
    bool reached_keypad = false;
    bool timed_out = false;

    void Run(Application& app, const std::function<void(KeypadWindow&)>& at_keypad) {
        m_at_keypad = at_keypad;
        qApp->installEventFilter(this);
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    boxes << box->text();
                    box->accept();
                    return;
                }
            }
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [this] {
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
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* keypad = qobject_cast<KeypadWindow*>(watched);
        if (event->type() == QEvent::Show && keypad != nullptr && !reached_keypad) {
            reached_keypad = true;
            QTimer::singleShot(0, keypad, [this, keypad] {
                m_at_keypad(*keypad);
                if (keypad->isVisible()) {
                    keypad->reject();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(KeypadWindow&)> m_at_keypad;
};

}  // namespace

class TestFaultSettingsSave : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { g_next_handler = qInstallMessageHandler(QuietAboutOffscreenLimits); }

    // The dialog stays open and says why; the keypad goes on with what is stored, not with the
    // values that could not be stored; once the folder is back, the same Save goes through.
    void a_save_that_cannot_be_written_keeps_the_dialog_open() {
        SettingsFolder folder;
        folder.Write(Unlinked(200));
        SettingsStore store(folder.path);
        EventLog log;
        RecordingMessages messages(log);
        RecordingPause pause(log);
        Station station(messages, pause);
        QVERIFY(store.LoadSettings(station.settings).reset.empty());
        const QByteArray stored = Contents(folder.path);

        const SettingsFolder::Position position(station.settings);
        ConfigDialog dialog(station, store, position);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A rate pick goes into the record at once, before any Save, as it always did.
        auto* rates = FindControl<QComboBox>(dialog, config_ids::kRateList);
        rates->setCurrentIndex(2);
        emit rates->activated(2);
        QCOMPARE(station.settings.BaudRate, 9600);
        const Settings before_save = station.settings;
        auto* port = FindControl<QLineEdit>(dialog, config_ids::kIPPort);
        port->setText(QStringLiteral("7100"));
        FindControl<QComboBox>(dialog, config_ids::kComDevice)->setEditText("/dev/ttyUSB7");

        folder.TakeAway();
        QTest::mouseClick(FindControl<QPushButton>(dialog, config_ids::kSave), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(log.events, QStringList{"window error: " + folder.CannotWrite()});
        QCOMPARE(station.settings, before_save);
        QCOMPARE(port->text(), QStringLiteral("7100"));

        folder.GiveBack();
        QCOMPARE(Contents(folder.path), stored);
        QTest::mouseClick(FindControl<QPushButton>(dialog, config_ids::kSave), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(station.settings.IPPort, 7100);
        Settings reloaded;
        QVERIFY(SettingsStore(folder.path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded.IPPort, 7100);
        QCOMPARE(reloaded.BaudRate, 9600);
        QCOMPARE(reloaded.ComDevice, QStringLiteral("/dev/ttyUSB7"));
    }

    // The keypad is gone when the opacity is written, so a box of its own says it could not
    // be, once.
    void an_opacity_that_cannot_be_written_at_exit_is_told_once() {
        SettingsFolder folder;
        folder.Write(Unlinked(200));
        const QByteArray stored = Contents(folder.path);
        SettingsStore store(folder.path);
        Application app(store);
        DrivenRun run;
        run.Run(app, [&folder](KeypadWindow& keypad) {
            QTRY_VERIFY(!keypad.IsFadingIn());
            folder.TakeAway();
            keypad.StepAlphaDown();
            keypad.move(keypad.pos() + QPoint(30, 20));
            QTest::mouseClick(FindControl<IconButton>(keypad, keypad_ids::kExit), Qt::LeftButton);
        });
        QVERIFY(run.reached_keypad && !run.timed_out);
        QCOMPARE(int(app.HueToSave()), 195);
        QCOMPARE(run.boxes, QStringList{folder.CannotWrite()});
        folder.GiveBack();
        QCOMPARE(Contents(folder.path), stored);
    }

    // A store that cannot be used is told before the keypad opens; its saves then fail as
    // foretold, without another word at exit.
    void a_store_that_cannot_be_used_is_told_at_the_start_only() {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("Talvero.conf"));
        QVERIFY(QDir().mkdir(path));
        SettingsStore store(path);
        Application app(store, [](Settings& settings) { settings = Unlinked(settings.Hue); });
        DrivenRun run;
        run.Run(app, [](KeypadWindow& keypad) {
            QTRY_VERIFY(!keypad.IsFadingIn());
            keypad.StepAlphaUp();
            QTest::mouseClick(FindControl<IconButton>(keypad, keypad_ids::kExit), Qt::LeftButton);
        });
        QVERIFY(run.reached_keypad && !run.timed_out);
        QCOMPARE(run.boxes,
                 QStringList{QStringLiteral("Cannot use %1: is a directory\nThe default settings "
                                            "are used, and no setting is saved until the next "
                                            "start.")
                                 .arg(path)});
        QVERIFY(QDir(path).isEmpty());
    }

    // Escape while the keypad fades in keeps the opacity it was fading in to, not the part of
    // it reached, which would make the next start nearly invisible.
    void escape_during_the_fade_in_keeps_the_stored_opacity() {
        SettingsFolder folder;
        folder.Write(Unlinked(240));
        SettingsStore store(folder.path);
        Application app(store);
        bool was_fading = false;
        int alpha_at_escape = 0;
        DrivenRun run;
        run.Run(app, [&](KeypadWindow& keypad) {
            was_fading = keypad.IsFadingIn();
            alpha_at_escape = keypad.CurrentAlpha();
            QTest::keyClick(&keypad, Qt::Key_Escape);
        });
        QVERIFY(run.reached_keypad && !run.timed_out);
        QVERIFY(was_fading);
        QVERIFY2(alpha_at_escape < 240, qPrintable(QString::number(alpha_at_escape)));
        QCOMPARE(int(app.HueToSave()), 240);
        QVERIFY(run.boxes.isEmpty());
        Settings next;
        QVERIFY(SettingsStore(folder.path).LoadSettings(next).reset.empty());
        QCOMPARE(int(next.Hue), 240);
    }
};

QTEST_MAIN(TestFaultSettingsSave)
#include "test_fault_settings_save.moc"
