// Keys to frames on a loopback link, the keypad and the extended window on the offscreen
// platform: held keys with X11's unflagged repeat pairs, two keys at once, presets, cameras,
// focus loss, the keys a focused text field or slider keeps, and the operator's own keys.
//
// Known answers: the command bits and checksum rule of the Pelco D Protocol Manual (Pelco
// TF-0002, version 2 revision 1, 2003); each checksum summed by hand. The keypad's speed at
// start gives the speed byte 0x1F.
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include "extended/extended_ids.h"
#include "extended/extended_window.h"
#include "input/keyboard_control.h"
#include "keypad/keypad_ids.h"
#include "support/keypad_desk.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kStop = "FF 01 00 00 00 00 01";
constexpr const char* kLeft = "FF 01 00 04 1F 00 24";
constexpr const char* kRight = "FF 01 00 02 1F 00 22";
constexpr const char* kUp = "FF 01 00 08 00 1F 28";
constexpr const char* kLeftUp = "FF 01 00 0C 1F 1F 4B";
constexpr const char* kZoomTele = "FF 01 00 20 00 00 21";

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Keys by the names the tables use: "KP7" is the keypad's 7 with Num Lock on, "KPEnd" its 1
// with Num Lock off, "^" holds Ctrl.
Key KeyNamed(const QString& name) {
    static const QHash<QString, Key> keys{
        {"Left", {Qt::Key_Left, {}}},
        {"Shift", {Qt::Key_Shift, Qt::ShiftModifier}},
        {"SLeft", {Qt::Key_Left, Qt::ShiftModifier}},
        {"Right", {Qt::Key_Right, {}}},
        {"Up", {Qt::Key_Up, {}}},
        {"Down", {Qt::Key_Down, {}}},
        {"PgUp", {Qt::Key_PageUp, {}}},
        {"PgDn", {Qt::Key_PageDown, {}}},
        {"Home", {Qt::Key_Home, {}}},
        {"End", {Qt::Key_End, {}}},
        {"KP8", {Qt::Key_8, Qt::KeypadModifier}},
        {"KP9", {Qt::Key_9, Qt::KeypadModifier}},
        {"KPEnd", {Qt::Key_End, Qt::KeypadModifier}},
        {"F1", {Qt::Key_F1, {}}},
        {"F2", {Qt::Key_F2, {}}},
        {"^F12", {Qt::Key_F12, Qt::ControlModifier}},
        {"^Left", {Qt::Key_Left, Qt::ControlModifier}},
        {"^Right", {Qt::Key_Right, Qt::ControlModifier}},
        {"Q", {Qt::Key_Q, {}}},
        {"^Q", {Qt::Key_Q, Qt::ControlModifier}},
        {"^W", {Qt::Key_W, Qt::ControlModifier}},
    };
    return keys.value(name);
}

// The keypad with its extended window, and the keyboard watching both as the application
// sets them up; the keypad active. The keyboard's clock is the test's: it moves only by hand.
struct Desk : KeypadDesk {
    explicit Desk(std::chrono::milliseconds grace = KeyboardControl::kRepeatPairGrace)
        : grace(grace), keyboard(station, grace, nullptr, [this] { return now; }) {
        OpenKeypad(true);
        keyboard.Watch(*keypad);
        keyboard.Watch(*extended);
        keypad->activateWindow();
    }
    bool Ready() { return LinksOpen() && QTest::qWaitForWindowActive(keypad.get()); }

    // "+Left" presses, "-Left" releases, "~Left" is X11's repeat of a held key (a release and a
    // press, neither flagged); "blur" gives the focus to another program's window; "minimise"
    // minimises the keypad. A release
    // is given the time a hand takes before the next key, longer than the repeat grace, on the
    // keyboard's clock.
    void Play(const QString& script) {
        for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
            if (step == QLatin1String("minimise")) {
                keypad->showMinimized();
                continue;
            }
            if (step == QLatin1String("blur")) {
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
                continue;
            }
            const Key key = KeyNamed(step.mid(1));
            QVERIFY2(key.key != 0, qPrintable(step));
            QWindow* window = QGuiApplication::focusWindow();
            if (step.startsWith('+')) {
                QTest::keyPress(window, key.key, key.modifiers);
            } else if (step.startsWith('-')) {
                QTest::keyRelease(window, key.key, key.modifiers);
                if (grace.count() > 0) {
                    now += grace * 3;
                    keyboard.EndPendingReleases();
                }
            } else {
                QTest::keyRelease(window, key.key, key.modifiers);
                QTest::keyPress(window, key.key, key.modifiers);
            }
        }
    }

    std::chrono::milliseconds grace;
    std::chrono::steady_clock::time_point now;
    KeyboardControl keyboard;
    QWidget other;
};

}  // namespace

class TestKeyboardControl : public QObject {
    Q_OBJECT

private slots:
    void keys_to_frames_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("held, repeating: one frame, one stop")
            << "+Left ~Left ~Left ~Left -Left" << QStringList{kLeft, kStop};
        QTest::newRow("two arrows: the diagonal, back to one, the stop")
            << "+Left ~Left +Up ~Left ~Up -Left ~Up -Up" << QStringList{kLeft, kLeftUp, kUp, kStop};
        QTest::newRow("opposite arrows: the later wins")
            << "+Left +Right -Right -Left" << QStringList{kLeft, kRight, kLeft, kStop};
        QTest::newRow("keypad with Num Lock on")
            << "+KP9 -KP9 +KP8 -KP8" << QStringList{"FF 01 00 0A 1F 1F 49", kStop, kUp, kStop};
        QTest::newRow("keypad with Num Lock off")
            << "+KPEnd -KPEnd" << QStringList{"FF 01 00 14 1F 1F 53", kStop};
        QTest::newRow("zoom over a pan, then the pan again")
            << "+Left +PgUp ~PgUp -PgUp -Left" << QStringList{kLeft, kZoomTele, kLeft, kStop};
        QTest::newRow("zoom wide, focus far and near")
            << "+PgDn -PgDn +Home -Home +End -End"
            << QStringList{"FF 01 00 40 00 00 41", kStop, "FF 01 00 80 00 00 81", kStop,
                           "FF 01 01 00 00 00 02", kStop};
        QTest::newRow("presets, once however long held")
            << "+F1 -F1 +F2 ~F2 ~F2 -F2 +^F12 -^F12"
            << QStringList{"FF 01 00 07 00 01 09", "FF 01 00 07 00 02 0A", "FF 01 00 03 00 0C 10"};
        QTest::newRow("next camera while moving: the old one stops, the new one moves")
            << "+Left +^Right -^Right -Left"
            << QStringList{kLeft, kStop, "FF 02 00 04 1F 00 25", "FF 02 00 00 00 00 02"};
        QTest::newRow("focus to another program with a key held")
            << "+Left ~Left blur -Left" << QStringList{kLeft, kStop};
        // A window manager that iconifies leaves Qt's focus window as it was: minimised is let
        // go all the same.
        QTest::newRow("keypad minimised with a key held")
            << "+Left ~Left minimise" << QStringList{kLeft, kStop};
    }

    void keys_to_frames() {
        QFETCH(QString, script);
        QFETCH(QStringList, frames);
        Desk d;
        QVERIFY(d.Ready());
        d.Play(script);
        QCOMPARE(d.Frames(), frames);
    }

    // With the server's detectable auto-repeat there are no pairs, and the stop goes out at the
    // release itself.
    void without_a_grace_the_release_stops_at_once() {
        Desk d(0ms);
        QVERIFY(d.Ready());
        d.Play("+Up +Up +Up -Up");
        QCOMPARE(d.Frames(), QStringList({kUp, kStop}));
    }

    // The camera on program, the guard at warn: an arrow alone moves nothing, with Shift held it
    // moves, and letting go of Shift stops it.
    void shift_lets_a_move_on_air_go() {
        Desk d(0ms);
        QVERIFY(d.Ready());
        TallySettings tally;
        tally.guard = TallySettings::Guard::Warn;
        d.station.UseTallySettings(tally);
        d.station.HearTally({{1, false, Tally::Program, {}}});
        // The arrow alone: refused, its release the stop a release always sends.
        d.Play("+Left -Left +Shift +SLeft -Shift");
        QCOMPARE(d.Frames(), QStringList({kStop, kLeft, kStop}));
    }

    // Previous from camera 1 wraps to 64, and the device field shows it.
    void cameras_wrap_and_the_field_follows() {
        Desk d(0ms);
        QVERIFY(d.Ready());
        d.Play("+^Left -^Left");
        QCOMPARE(d.station.keypad.current_address, std::uint8_t{64});
        QCOMPARE(FindControl<QLineEdit>(*d.keypad, keypad_ids::kDeviceNumber)->text(), "64");
        d.Play("+^Right -^Right +^Right -^Right");
        QCOMPARE(d.station.keypad.current_address, std::uint8_t{2});
        QCOMPARE(d.Frames(), QStringList());
    }

    // A focused text field keeps the arrows, Home/End and the keypad's digits; the slider keeps
    // the arrows, Page Up/Down and Home/End. The other hotkeys still work.
    void focused_controls_keep_their_keys() {
        Desk d(0ms);
        QVERIFY(d.Ready());
        auto* field = FindControl<QLineEdit>(*d.keypad, keypad_ids::kDeviceNumber);
        field->setFocus();
        d.Play("+PgUp -PgUp");
        field->setCursorPosition(1);
        d.Play("+Left -Left +Home -Home +Right -Right +KP8 -KP8");
        QCOMPARE(field->text(), "18");
        QCOMPARE(d.Frames(), QStringList({kZoomTele, kStop}));

        auto* slider = FindControl<QSlider>(*d.keypad, keypad_ids::kSpeedSlider);
        slider->setFocus();
        const int position = slider->value();
        d.Play("+Down -Down +PgDn -PgDn");
        QVERIFY(slider->value() != position);
        d.Play("+F1 -F1");
        QCOMPARE(d.Frames(), QStringList({kZoomTele, kStop, "FF 12 00 07 00 01 1A"}));
    }

    // The operator's own keys: Q held pans left, Ctrl+Q stores preset 5, and F1, a key of the
    // keypad's given another action, goes to preset 9 instead of 1; a focused text field keeps a
    // plain Q for typing, not Ctrl+Q. A key given no action (Ctrl+W) does nothing.
    void the_operators_own_keys() {
        Desk d(0ms);
        const std::vector<AssignedKey> keys{
            {QKeyCombination(Qt::Key_Q), {Hotkey::Kind::Move, Motion::Left, 0}},
            {QKeyCombination(Qt::ControlModifier, Qt::Key_Q),
             {Hotkey::Kind::SetPreset, Motion::Left, 5}},
            {QKeyCombination(Qt::Key_F1), {Hotkey::Kind::GoToPreset, Motion::Left, 9}}};
        d.keyboard.UseAssignedKeys(&keys);
        QVERIFY(d.Ready());
        d.Play("+Q -Q +^Q -^Q +F1 -F1 +^W -^W");
        QCOMPARE(d.Frames(), QStringList({kLeft, kStop, "FF 01 00 03 00 05 09",  // 01+03+05 = 09
                                          "FF 01 00 07 00 09 11"}));             // 01+07+09 = 11
        FindControl<QLineEdit>(*d.keypad, keypad_ids::kDeviceNumber)->setFocus();
        d.Play("+Q -Q");
        QCOMPARE(d.Frames().size(), 4);
        d.Play("+^Q -^Q");
        QCOMPARE(d.Frames().size(), 5);
    }

    // The extended window's keys drive the camera too; its number box keeps the arrows.
    void the_extended_window_drives_too() {
        Desk d(0ms);
        QVERIFY(d.Ready());
        d.extended->OpenBeside(*d.keypad);
        d.extended->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.extended));
        d.Play("+Right -Right");
        FindControl<QLineEdit>(*d.extended, extended_ids::kNumberBox)->setFocus();
        d.Play("+Left -Left");
        QCOMPARE(d.Frames(), QStringList({kRight, kStop}));
    }
};

QTEST_MAIN(TestKeyboardControl)
#include "test_keyboard_control.moc"
