// On a real X server (Xvfb), keys pressed through XTest: a key that was already down when the
// keypad got the focus starts nothing until it has been let go, and a held key ends its motion
// however its meaning changed. Frames go to a loopback listener.
//
// Known answers: the Pelco D Protocol Manual (Pelco TF-0002) command bits, checksums summed by
// hand; the keypad's start speed gives the speed byte 0x1F.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "input/keyboard_control.h"
#include "support/keypad_desk.h"
#include "widgets/x11_display.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kLeft = "FF 01 00 04 1F 00 24";
constexpr const char* kStop = "FF 01 00 00 00 00 01";

// Presses and releases keys as the X server's test extension does, like a keyboard would.
bool Xdotool(const QStringList& arguments) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return !xdotool.isEmpty() && QProcess::execute(xdotool, arguments) == 0;
}

}  // namespace

class TestKeysOnX11 : public QObject {
    Q_OBJECT

private slots:
    void a_key_down_before_the_focus_starts_nothing() {
        KeypadDesk desk;
        QVERIFY(desk.listener_bound);
        KeyboardControl keyboard(desk.station, 0ms);
        desk.OpenKeypad(false);
        keyboard.Watch(*desk.keypad);
        QVERIFY(desk.LinksOpen());
        QWidget other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        // Left goes down in another window; then the keypad gets the focus with it held.
        QVERIFY(Xdotool({"keydown", "Left"}));
        QTRY_VERIFY(!KeyCodesDownNow().empty());
        const quint32 left = KeyCodesDownNow().front();
        desk.keypad->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(desk.keypad.get()));
        // The server's repeat of the held key: a press of a key that is down already.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, {}, left, 0, 0);
        QGuiApplication::sendEvent(desk.keypad->windowHandle(), &repeat);
        QTest::qWait(100);
        QCOMPARE(desk.Frames(), QStringList{});

        // Let go and pressed anew in the keypad: now it moves, and its release stops.
        QVERIFY(Xdotool({"keyup", "Left"}));
        QVERIFY(Xdotool({"keydown", "Left"}));
        QTRY_COMPARE(desk.Frames(), QStringList{kLeft});
        QVERIFY(Xdotool({"keyup", "Left"}));
        QTRY_COMPARE(desk.Frames(), QStringList({kLeft, kStop}));
    }
};

QTEST_MAIN(TestKeysOnX11)
#include "test_keys_on_x11.moc"
