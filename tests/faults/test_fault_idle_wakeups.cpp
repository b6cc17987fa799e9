// An idle keypad: the program as it runs (the keypad, its links on loopback, the gamepads with no
// pad attached, the traffic monitor open), left alone, watched by a probe of every timer that
// fires and every repaint for 10 s.
#include <map>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "gamepad_source.h"
#include "keypad/keypad_window.h"
#include "support/loopback_udp.h"

namespace {

constexpr int kProbeMs = 10000;

struct NoPosition final : WindowPositionSource {
    std::optional<QPoint> MainWindowPosition() const override { return std::nullopt; }
};

// Counts, by receiver, the timer events and repaints delivered while it is installed.
class WakeUpProbe final : public QObject {
public:
    std::map<QString, int> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer || event->type() == QEvent::Paint ||
            event->type() == QEvent::UpdateRequest) {
            const QString what = QStringLiteral("%1 to %2 \"%3\"")
                                     .arg(event->type() == QEvent::Timer ? "timer" : "repaint")
                                     .arg(QLatin1String(watched->metaObject()->className()))
                                     .arg(watched->objectName());
            ++seen[what];
        }
        return false;
    }
};

QString Described(const std::map<QString, int>& seen) {
    QStringList lines;
    for (const auto& [what, count] : seen) {
        lines << QStringLiteral("%1 x %2").arg(count).arg(what);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

class TestFaultIdleWakeups : public QObject {
    Q_OBJECT

private slots:
    // Nothing of the program wakes while nothing happens: no timer fires and nothing repaints,
    // the monitor's table included; a timer runs only while frames arrive, and pads are found by
    // watching the system's devices, not by looking for them.
    void an_idle_keypad_with_the_monitor_open_does_not_wake() {
        QTemporaryDir home;
        const QString path = home.filePath(QStringLiteral("Talvero.conf"));
        {
            SettingsStore store(path);
            Settings settings;
            QCOMPARE(store.WriteDefaultSettings(settings), StoreFailure());
            settings.IPPort = FreeUdpPort();
            settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
            QCOMPARE(store.SaveSettings(settings, NoPosition()), StoreFailure());
        }
        SettingsStore store(path);
        Application app(store);
        WakeUpProbe probe;
        bool probed = false;
        QObject::connect(&app, &Application::LinksOpened, &app, [&](KeypadWindow* keypad) {
            emit keypad->MonitorRequested();
            // The fade-in, and the first look for pads that are there at the start, end first.
            QTest::qWait(int(GamepadSource::kLookAfterDeviceChange.count()) + 500);
            qApp->installEventFilter(&probe);
            QTest::qWait(kProbeMs);
            qApp->removeEventFilter(&probe);
            probed = true;
            keypad->reject();
        });
        app.Run();
        QVERIFY(probed);
        QVERIFY2(probe.seen.empty(), qPrintable("in 10 s:\n" + Described(probe.seen)));
    }
};

QTEST_MAIN(TestFaultIdleWakeups)
#include "test_fault_idle_wakeups.moc"
