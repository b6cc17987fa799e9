// The extended functions window opened from the keypad: placement, fade, presets, scans, limits.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "application.h"
#include "extended/extended_ids.h"
#include "extended/extended_window.h"
#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "support/keypad_desk.h"
#include "widgets/icon_button.h"
#include "widgets/message_boxes.h"

namespace {

using namespace extended_ids;
constexpr int kExtendedKey = keypad_ids::kExtended;
// The preset keys count from zero, so the key for preset n sits at index n - 1, and index 15 is
// the key that puts 16 in the number box.
constexpr int kPresetKey16 = kPresetKeys[15];

// The keypad as the application runs it, with its extended window.
struct Desk : KeypadDesk {
    Desk() { OpenKeypad(true); }
    void Open() {
        // Opening goes through the keypad's own key rather than a direct call on the extended
        // window, so the tests cover the path an operator takes.
        QTest::mouseClick(FindControl<QPushButton>(*keypad, kExtendedKey), Qt::LeftButton);
    }
    void Click(int id) {
        QTest::mouseClick(FindControl<QPushButton>(*extended, id), Qt::LeftButton);
    }
    QLineEdit* NumberBox() { return FindControl<QLineEdit>(*extended, kNumberBox); }
};

}  // namespace

// Each test builds its own Desk, so no preset, address, opacity or logged message carries over
// between tests or data rows. A slot ending in _data fills the table for the slot of the same
// name, which Qt Test then runs once per row.
class TestExtendedWindow : public QObject {
    Q_OBJECT

private slots:
    void opens_once_and_again_after_closing_with_the_preset_kept() {
        Desk desk;
        desk.Open();
        // A second press while the window is open must neither create another window nor hide the
        // first one.
        desk.Open();
        QCOMPARE(desk.keypad->findChildren<ExtendedWindow*>().size(), 1);
        QVERIFY(desk.extended->isVisible());
        QVERIFY(desk.extended->IsOpen());
        QCOMPARE(desk.extended->windowTitle(), QStringLiteral("Дополнительно"));
        QVERIFY(desk.extended->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        desk.Click(kPresetKey16);
        desk.Click(kClose);
        QVERIFY(!desk.extended->isVisible());
        QVERIFY(!desk.extended->IsOpen());

        desk.Open();
        QVERIFY(desk.extended->isVisible());
        // The choice outlives the closing because it is held in the station's keypad state as well
        // as shown in the box; both are compared, so they cannot drift apart unnoticed.
        QCOMPARE(desk.NumberBox()->text(), QStringLiteral("16"));
        QCOMPARE(desk.station.keypad.preset_number, 16);
    }

    // The key of the preset the camera was sent to is marked until a motion takes it away.
    void marks_the_preset_the_camera_sits_on() {
        Desk desk;
        desk.Open();
        // The mark is read from the bold font of the sixteen keys and returned as preset numbers,
        // not indices: a bold key at index 2 gives 3. Returning the whole list also catches a
        // second key left marked.
        const auto marked = [&desk] {
            QList<int> keys;
            for (int key = 0; key < 16; ++key) {
                if (FindControl<QPushButton>(*desk.extended, kPresetKeys[key])->font().bold()) {
                    keys << key + 1;
                }
            }
            return keys;
        };
        QCOMPARE(marked(), QList<int>{});
        desk.Click(kPresetKeys[2]);
        desk.Click(kGoTo);
        QCOMPARE(marked(), QList<int>{3});
        desk.station.Move(Motion::Left);
        desk.station.Stop();
        // Checked after the stop, so the mark must not come back once the motion ends.
        QCOMPARE(marked(), QList<int>{});
    }

    void opens_at_the_keypad_right_edge_fading_to_its_opacity() {
        Desk desk;
        // The opacity sums below start from the keypad's settled value, 220, so its own fade has
        // to finish first.
        QTRY_VERIFY(!desk.keypad->IsFadingIn());
        desk.keypad->move(100, 80);
        desk.keypad->StepAlphaDown();
        desk.keypad->StepAlphaDown();
        desk.Open();
        const QRect keypad = desk.keypad->frameGeometry();
        // The sum of x and width is used because QRect::right() is one pixel less. The frame
        // geometry counts the window decorations, as pos() does.
        QCOMPARE(desk.extended->pos(), QPoint(keypad.x() + keypad.width(), keypad.y()));
        // Read straight after the click, before the event loop can advance the fade: 55 is its
        // starting value. The next check runs the loop until the fade reaches the keypad's
        // opacity, two steps of 5 below 220, which is 210.
        QCOMPARE(int(desk.extended->CurrentAlpha()), 55);
        QTRY_COMPARE(int(desk.extended->CurrentAlpha()), 210);
        QCOMPARE(qRound(desk.extended->windowOpacity() * 255), 210);

        // Placed and faded anew at the next opening; it does not follow the keypad meanwhile.
        QTest::keyClick(desk.NumberBox(), Qt::Key_Escape);
        desk.keypad->move(20, 30);
        desk.keypad->StepAlphaUp();
        desk.Open();
        const QRect moved = desk.keypad->frameGeometry();
        QCOMPARE(desk.extended->pos(), QPoint(moved.x() + moved.width(), moved.y()));
        QCOMPARE(int(desk.extended->CurrentAlpha()), 55);
        // One step up from 210 gives 215, so the fade's target is taken from the keypad at each
        // opening.
        QTRY_COMPARE(int(desk.extended->CurrentAlpha()), 215);
        QCOMPARE(int(desk.keypad->CurrentAlpha()), 215);
    }

    // The Shift "+"/"-" keys typed in the extended window step its opacity, not the keypad's.
    void opacity_keys_step_the_window_they_are_typed_in() {
        Desk desk;
        QTRY_VERIFY(!desk.keypad->IsFadingIn());
        desk.Open();
        QTRY_VERIFY(!desk.extended->IsFadingIn());
        // The key is sent to the native window handle, so Qt routes it as it would a key from the
        // platform. One step takes this window from 220 to 215 while the keypad stays at 220.
        QTest::sendKeyEvent(QTest::Click, desk.extended->windowHandle(), Qt::Key_Minus, "-",
                            Qt::ShiftModifier);
        QCOMPARE(int(desk.extended->CurrentAlpha()), 215);
        QCOMPARE(int(desk.keypad->CurrentAlpha()), 220);
    }

    // Their captions name no motion: holding one reports code 0 and sends nothing; the click
    // sends the command.
    void preset_key_then_store_sends_set_preset() {
        Desk desk;
        QVERIFY(desk.listener_bound);
        QVERIFY(desk.LinksOpen());
        desk.Open();
        desk.Click(kPresetKey16);
        QCOMPARE(desk.NumberBox()->text(), QStringLiteral("16"));

        auto* store = FindControl<IconButton>(*desk.extended, kSet);
        QSignalSpy reports(store, &IconButton::PressReported);
        // Press and release are sent separately so that the state between them can be checked; a
        // single click would hide a frame sent too early.
        QTest::mousePress(store, Qt::LeftButton);
        QCOMPARE(reports.size(), 1);
        QVERIFY(!store->HeldMotion());
        QCOMPARE(desk.Frames(), QStringList{});
        QTest::mouseRelease(store, Qt::LeftButton);
        // The sixth byte is the preset, 0x10 for 16, and the last is the sum of the five bytes
        // after FF: 01 + 03 + 10 = 14 in hex.
        QCOMPARE(desk.Frames(), QStringList{"FF 01 00 03 00 10 14"});
    }

    void buttons_send_their_commands_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("go to preset") << kGoTo << QStringList{"FF 07 00 07 00 01 0F"};
        QTest::newRow("clear preset") << kClear << QStringList{"FF 07 00 05 00 01 0D"};
        // The scan and pan keys use the go-to-preset command, 07, with a high preset number, here
        // 0x60 or 96. Starting a scan or pan takes two frames: one picks the number, such as 0x47,
        // and the second is 0x61 for scans or 0x63 for pans.
        QTest::newRow("auto scan off") << 1126 << QStringList{"FF 07 00 07 00 60 6E"};
        QTest::newRow("auto scan 1")
            << 1123 << QStringList{"FF 07 00 07 00 47 55", "FF 07 00 07 00 61 6F"};
        QTest::newRow("auto scan 2")
            << 1124 << QStringList{"FF 07 00 07 00 48 56", "FF 07 00 07 00 61 6F"};
        QTest::newRow("auto scan 3")
            << 1125 << QStringList{"FF 07 00 07 00 49 57", "FF 07 00 07 00 61 6F"};
        QTest::newRow("auto pan 1")
            << 1127 << QStringList{"FF 07 00 07 00 4B 59", "FF 07 00 07 00 63 71"};
        QTest::newRow("auto pan 2")
            << 1128 << QStringList{"FF 07 00 07 00 4C 5A", "FF 07 00 07 00 63 71"};
        QTest::newRow("auto pan 3")
            << 1129 << QStringList{"FF 07 00 07 00 4D 5B", "FF 07 00 07 00 63 71"};
        QTest::newRow("auto pan off") << 1130 << QStringList{"FF 07 00 07 00 60 6E"};
        // The limits use the set-preset command, 03, instead of 07: 07 + 03 + 5C = 66.
        QTest::newRow("left limit") << 1131 << QStringList{"FF 07 00 03 00 5C 66"};
        QTest::newRow("right limit") << 1132 << QStringList{"FF 07 00 03 00 5D 67"};
    }

    // At the current address, 7 here, with preset 1.
    void buttons_send_their_commands() {
        QFETCH(int, id);
        QFETCH(QStringList, frames);
        Desk desk;
        QVERIFY(desk.LinksOpen());
        desk.station.keypad.current_address = 7;
        desk.Open();
        desk.Click(id);
        // The whole list is compared, so a missing, extra or reordered frame fails the row.
        QCOMPARE(desk.Frames(), frames);
        QVERIFY(desk.extended->isVisible());
    }

    void number_box_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("go_to_frame");
        // The box is checked at each keystroke: 3 and 30 are accepted, 300 is refused, and the box
        // falls back to the last good number, 30, not to the 16 it held before.
        QTest::newRow("300") << "300"
                             << "30" << QStringList{"window error: Enter address from 1 to 255"}
                             << "FF 01 00 07 00 1E 26";
        QTest::newRow("0") << "0"
                           << "16" << QStringList{"window error: Enter address from 1 to 255"}
                           << "FF 01 00 07 00 10 18";
        // The upper bound itself is accepted. The checksum keeps only the low byte: 01 + 07 + FF =
        // 107, sent as 07.
        QTest::newRow("255") << "255"
                             << "255" << QStringList{} << "FF 01 00 07 00 FF 07";
        // Backspace deletes the selected text. An empty box gets a different message from a number
        // out of range, and the 16 returns.
        QTest::newRow("emptied") << "\b"
                                 << "16" << QStringList{"warning: Введите целое число."}
                                 << "FF 01 00 07 00 10 18";
    }

    // Typed over a box that shows 16; "Вып." then sends the number the box shows.
    void number_box() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        QFETCH(QString, go_to_frame);
        Desk desk;
        QVERIFY(desk.LinksOpen());
        desk.Open();
        desk.Click(kPresetKey16);
        desk.log.events.clear();
        // With the text selected, the first key replaces the 16 instead of adding to it.
        desk.NumberBox()->selectAll();
        QTest::keyClicks(desk.NumberBox(), keys);
        QCOMPARE(desk.log.events, messages);
        QCOMPARE(desk.NumberBox()->text(), shown);
        QCOMPARE(desk.station.keypad.preset_number, shown.toInt());

        desk.Click(kGoTo);
        QCOMPARE(desk.Frames(), QStringList{go_to_frame});
    }

    // Its own messages are boxes it owns, centred over it; once one is closed, the operator's
    // keys go back to the extended window, not to the keypad.
    void its_message_boxes_belong_to_it() {
        Desk desk;
        QVERIFY(desk.LinksOpen());
        desk.log.events.clear();
        MessageBoxes boxes;
        // The keypad is made the main window on purpose: a box that took its owner from there
        // would fail the owner check below.
        boxes.SetMainWindow(desk.keypad.get());
        desk.messages.forward = &boxes;
        desk.keypad->move(100, 100);
        desk.Open();
        QVERIFY(QTest::qWaitForWindowActive(desk.extended));
        desk.NumberBox()->setFocus();

        QWidget* owner = nullptr;
        QPoint box_centre;
        QTimer poll;
        // The box is modal, so it has to be closed from a timer while the typing is still in
        // progress. Its owner and centre are copied before accept(), as the box may be gone
        // afterwards.
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible()) {
                owner = box->parentWidget();
                box_centre = box->frameGeometry().center();
                box->accept();
            }
        });
        poll.start(10);
        for (const QString& keys : {QStringLiteral("300"), QStringLiteral("\b")}) {
            // Cleared on each pass so that the box from the first pass cannot satisfy the check
            // for the second.
            owner = nullptr;
            desk.NumberBox()->selectAll();
            QTest::keyClicks(desk.NumberBox(), keys);
            QCOMPARE(owner, desk.extended);
            QVERIFY2((box_centre - desk.extended->frameGeometry().center()).manhattanLength() < 8,
                     qPrintable(QStringLiteral("%1,%2").arg(box_centre.x()).arg(box_centre.y())));
            // The window system hands activation back with a delay, so this check retries before
            // the focus is compared.
            QTRY_COMPARE(QApplication::activeWindow(), desk.extended);
            QCOMPARE(QApplication::focusWidget(), desk.NumberBox());
        }
        QCOMPARE(desk.log.events, QStringList({"window error: Enter address from 1 to 255",
                                               "warning: Введите целое число."}));
    }

    void enter_and_escape_close_it_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void enter_and_escape_close_it() {
        QFETCH(int, key);
        Desk desk;
        desk.Open();
        desk.Click(kPresetKey16);
        // The operator's keys reach the box that has the focus, not the key clicked last.
        QVERIFY(QTest::qWaitForWindowActive(desk.extended));
        desk.NumberBox()->setFocus();
        QTest::keyClick(desk.NumberBox(), Qt::Key(key));
        QVERIFY(!desk.extended->isVisible());
        QVERIFY(!desk.extended->IsOpen());
        // Neither key undoes the choice: Escape keeps preset 16 just as Enter does.
        QCOMPARE(desk.station.keypad.preset_number, 16);
        desk.Open();
        QVERIFY(desk.extended->isVisible());
    }
};

QTEST_MAIN(TestExtendedWindow)
#include "test_extended_window.moc"
