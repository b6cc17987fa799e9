// The keypad window on the offscreen platform: keys, speed, device number, commands, exit.
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "keypad/keypad_ids.h"
#include "keypad/keypad_window.h"
#include "support/keypad_desk.h"
#include "widgets/icon_button.h"

namespace {

using namespace keypad_ids;

// The keypad alone, as the tests drive it.
struct Keypad : KeypadDesk {
    Keypad() { OpenKeypad(false); }
    IconButton* Key(int id) { return FindControl<IconButton>(*keypad, id); }
    QLineEdit* DeviceField() { return FindControl<QLineEdit>(*keypad, kDeviceNumber); }
    // Characters go in one at a time as key clicks, so the window handles the field after each
    // one. They land at the cursor or replace a selection, which is why callers select all first.
    void TypeDevice(const QString& text) { QTest::keyClicks(DeviceField(), text); }
};

// Logs "painted" each time the watched window has painted.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QStringList& log) : m_log(log) {}
    // The filter sees an event before the window handles it; passing it to the base, which returns
    // false, lets the painting go ahead.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_log << QStringLiteral("painted");
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Held by reference, so the list must outlive the watcher: declare it first.
    QStringList& m_log;
};

// The widgets painted while it is installed on the application, in order.
class PaintedWidgets : public QObject {
public:
    QList<QObject*> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted << watched;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class TestKeypadWindow : public QObject {
    Q_OBJECT

private slots:
    // Released over the key or away from it: a camera must not keep moving because the pointer
    // slipped off the key.
    void press_and_release_send_motion_then_stop_data() {
        QTest::addColumn<QPoint>("release_at");
        // A null point makes QTest release at the centre of the key.
        QTest::newRow("over the key") << QPoint();
        // Positions are local to the key, whose corner is (0, 0), so this one lies above and to
        // the left of it.
        QTest::newRow("away from the key") << QPoint(-20, -20);
    }
    void press_and_release_send_motion_then_stop() {
        QFETCH(QPoint, release_at);
        Keypad k;
        QVERIFY(k.listener_bound);
        QVERIFY(k.LinksOpen());
        QTest::mousePress(k.Key(kLeft), Qt::LeftButton);
        QTest::mouseRelease(k.Key(kLeft), Qt::LeftButton, {}, release_at);
        QCOMPARE(k.Frames(), QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01"}));
    }

    // A key's repaints after its press and release draw the key alone: the group box it stands
    // in, whose title would be laid out again at every repaint, and the window stay as they are.
    // (The first click on a key moves the focus there, which repaints the key that had it.)
    void press_and_release_repaint_the_key_alone() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        QTRY_VERIFY(!k.keypad->IsFadingIn());
        for (const int id : {kLeft, kZoomTele}) {
            IconButton* key = k.Key(id);
            QTest::mouseClick(key, Qt::LeftButton);
            QTest::qWait(20);
            PaintedWidgets watch;
            qApp->installEventFilter(&watch);
            QTest::mousePress(key, Qt::LeftButton);
            QTRY_VERIFY(!watch.painted.isEmpty());
            QTest::mouseRelease(key, Qt::LeftButton);
            QTRY_VERIFY(watch.painted.size() >= 2);
            QTest::qWait(20);
            qApp->removeEventFilter(&watch);
            QCOMPARE(watch.painted.count(key), watch.painted.size());
        }
    }

    void held_key_sends_once_and_another_key_then_one_stop() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        QTest::mousePress(k.Key(kLeft), Qt::LeftButton);
        // Emits the held key's reports directly instead of waiting for them in real time. All five
        // must add no frame to the one the press sent.
        for (int report = 0; report < 5; ++report) {
            emit k.Key(kLeft)->PressReported();
        }
        // Right is reported while Left is still down: the new motion replaces the old with no stop
        // between them, and the one release ends it. Checksum of the Right frame: 01 + 02 + 1F =
        // 22.
        emit k.Key(kRight)->PressReported();
        QTest::mouseRelease(k.Key(kLeft), Qt::LeftButton);
        QCOMPARE(k.Frames(), QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 02 1F 00 22",
                                          "FF 01 00 00 00 00 01"}));
    }

    // Exit has the focus at start; Tab reaches Up. Enter there moves the camera and stops it,
    // and leaves Exit the default button, so a second Enter is the same whole press again.
    void enter_on_a_focused_motion_key_sends_motion_then_stop() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        k.Key(kExit)->setFocus();
        QTest::keyClick(k.keypad.get(), Qt::Key_Tab);
        QVERIFY(k.Key(kUp)->hasFocus());
        QTest::keyClick(k.Key(kUp), Qt::Key_Return);
        QTest::keyClick(k.Key(kUp), Qt::Key_Enter);
        // Up carries its speed in the second data byte, leaving the first at 00: 01 + 08 + 1F =
        // 28.
        QCOMPARE(k.Frames(), QStringList({"FF 01 00 08 00 1F 28", "FF 01 00 00 00 00 01",
                                          "FF 01 00 08 00 1F 28", "FF 01 00 00 00 00 01"}));
        // A click on Exit hides the window, so a visible keypad shows that neither Enter was taken
        // by the default button.
        QVERIFY(k.keypad->isVisible());
        QVERIFY(k.Key(kExit)->isDefault());

        // A clicked key keeps the focus; Enter on it is again a whole press.
        QTest::mouseClick(k.Key(kLeft), Qt::LeftButton);
        QTest::keyClick(k.Key(kLeft), Qt::Key_Return);
        // Skips the four frames of the two presses of Up. The click and the Enter each add a
        // motion and a stop.
        QCOMPARE(k.Frames().mid(4), QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01",
                                                 "FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01"}));
    }

    // The shown speed is 100 less the position, but at least 1, so positions 99 and 100 give the
    // same frame. The speed byte is in proportion to 0x3F: 49 percent of 63 is 30.87, sent as 31
    // (0x1F), and 1 percent is 0.63, sent as 1.
    void speed_follows_the_slider_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("left_frame");
        // The top speed is 0x3F, where the protocol's speed range ends.
        QTest::newRow("top") << 0 << "100"
                             << "FF 01 00 04 3F 00 44";
        QTest::newRow("one above the bottom") << 99 << "1"
                                              << "FF 01 00 04 01 00 06";
        QTest::newRow("bottom") << 100 << "1"
                                << "FF 01 00 04 01 00 06";
        QTest::newRow("start") << 51 << "49"
                               << "FF 01 00 04 1F 00 24";
    }

    void speed_follows_the_slider() {
        QFETCH(int, position);
        QFETCH(QString, speed);
        QFETCH(QString, left_frame);
        Keypad k;
        QVERIFY(k.LinksOpen());
        auto* slider = FindControl<QSlider>(*k.keypad, kSpeedSlider);
        // QSlider signals only a change of value. Moving to 50, which no row uses, makes the next
        // call a real change even if the slider already stood at the row's position.
        slider->setValue(50);
        slider->setValue(position);
        QCOMPARE(FindControl<QLineEdit>(*k.keypad, kSpeedField)->text(), speed);
        QTest::mousePress(k.Key(kLeft), Qt::LeftButton);
        QTest::mouseRelease(k.Key(kLeft), Qt::LeftButton);
        // value(0) gives an empty string when nothing was sent, so the comparison fails instead of
        // the list being read out of range.
        QCOMPARE(k.Frames().value(0), left_frame);
    }

    void typing_a_device_number() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        k.DeviceField()->selectAll();
        // Drops what opening the links logged, so the pause count below covers the typing alone.
        k.log.events.clear();
        k.TypeDevice("1");
        QCOMPARE(int(k.station.keypad.current_address), 1);
        // The first digit replaced the selection; this one is appended, giving 12. Each digit
        // takes effect at once, without Enter or leaving the field.
        k.TypeDevice("2");
        QCOMPARE(int(k.station.keypad.current_address), 12);
        // A change of camera only points the send socket elsewhere: the keypad never waits.
        QCOMPARE(k.log.events.count(QStringLiteral("pause 200")), 0);

        QTest::mousePress(k.Key(kLeft), Qt::LeftButton);
        QTest::mouseRelease(k.Key(kLeft), Qt::LeftButton);
        // Address 12 is 0x0C in both frames, and the checksum follows it: 0C + 04 + 1F = 2F.
        QCOMPARE(k.Frames(), QStringList({"FF 0C 00 04 1F 00 2F", "FF 0C 00 00 00 00 0C"}));
    }

    void device_number_out_of_range_comes_back() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        k.DeviceField()->selectAll();
        k.TypeDevice("6");
        k.log.events.clear();
        // Makes the text 65, one above the limit. The field and the address both fall back to 6,
        // the last number accepted, not to the one at start.
        k.TypeDevice("5");
        QVERIFY(k.log.events.contains("window error: Enter address from 1 to 64"));
        QCOMPARE(k.DeviceField()->text(), QStringLiteral("6"));
        QCOMPARE(int(k.station.keypad.current_address), 6);
    }

    void emptied_device_field_warns_and_keeps_the_number() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        k.DeviceField()->selectAll();
        // With the text selected, one Backspace empties the field.
        QTest::keyClick(k.DeviceField(), Qt::Key_Backspace);
        QVERIFY(k.log.events.contains("warning: Введите целое число."));
        QCOMPARE(k.DeviceField()->text(), QStringLiteral("1"));
        QCOMPARE(int(k.station.keypad.current_address), 1);
    }

    void aux_and_menu_commands() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        auto* list = FindControl<QComboBox>(*k.keypad, kAuxList);
        list->setCurrentIndex(2);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it.
        emit list->activated(2);
        k.log.events.clear();
        QTest::mouseClick(FindControl<QPushButton>(*k.keypad, kAuxOn), Qt::LeftButton);
        QCOMPARE(k.log.events, QStringList{"pause 200"});
        QTest::mouseClick(FindControl<QPushButton>(*k.keypad, kMenuOn), Qt::LeftButton);
        QTest::mouseClick(FindControl<QPushButton>(*k.keypad, kMenuOff), Qt::LeftButton);
        // Index 2 is the third entry and goes out as auxiliary 3: 01 + 09 + 03 = 0D. The two menu
        // clicks together send three frames, the last two identical: 01 + 07 + 5F = 67.
        QCOMPARE(k.Frames(), QStringList({"FF 01 00 09 00 03 0D", "FF 01 00 07 00 5A 62",
                                          "FF 01 00 07 00 5F 67", "FF 01 00 07 00 5F 67"}));
    }

    void about_exit_and_configure_presses_send_nothing() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        QTest::mouseClick(k.Key(kAbout), Qt::LeftButton);
        // Exit and Configure are only pressed, not released, since a full click on Exit would
        // close the keypad.
        QTest::mousePress(k.Key(kExit), Qt::LeftButton);
        QTest::mousePress(k.Key(kConfigure), Qt::LeftButton);
        QCOMPARE(k.Frames(), QStringList{});
    }

    // Opening the links pauses (a port reopened, sockets replaced): the keypad is painted
    // before that begins, so the operator sees it at once.
    void keypad_is_painted_before_its_links_open() {
        KeypadDesk desk;
        // Built by hand because Keypad opens the window in its constructor, before the watcher and
        // the connection could be in place. Both must precede show() to catch the first paint.
        desk.keypad = std::make_unique<KeypadWindow>(desk.station, desk.store);
        QStringList order;
        PaintWatcher watcher(order);
        desk.keypad->installEventFilter(&watcher);
        connect(desk.keypad.get(), &KeypadWindow::LinksOpened,
                [&order] { order << QStringLiteral("links opened"); });
        desk.keypad->show();
        QTRY_VERIFY(order.contains(QStringLiteral("links opened")));
        QCOMPARE(order.first(), QStringLiteral("painted"));
        QCOMPARE(order.count(QStringLiteral("links opened")), 1);
    }

    void fades_in_to_the_stored_opacity() {
        Keypad k;
        QCOMPARE(int(k.keypad->TargetAlpha()), 220);
        QTRY_COMPARE(int(k.keypad->CurrentAlpha()), 220);
        // The tick after the one that reached the target ends the fade.
        QTRY_VERIFY(!k.keypad->IsFadingIn());
        QCOMPARE(qRound(k.keypad->windowOpacity() * 255), 220);
    }

    void exit_stores_position_and_opacity() {
        Keypad k;
        QVERIFY(k.LinksOpen());
        // Lets the fade finish first, so that the steps start from 220 and not from a value on the
        // way there.
        QTRY_VERIFY(!k.keypad->IsFadingIn());
        k.keypad->move(120, 90);
        k.keypad->StepAlphaDown();
        k.keypad->StepAlphaDown();
        QTest::mouseClick(k.Key(kExit), Qt::LeftButton);
        QVERIFY(!k.keypad->isVisible());
        // Two steps down of 5 each: 220 to 210. The opacity is read from the station, the position
        // below from the store.
        QCOMPARE(int(k.station.hue_to_save), 210);
        QCOMPARE(k.Stored("Left"), QStringLiteral("120"));
        QCOMPARE(k.Stored("Top"), QStringLiteral("90"));
    }

    // Escape or the window manager keeps the opacity the operator set for the next start.
    void escape_keeps_the_opacity() {
        Keypad k;
        QTRY_VERIFY(!k.keypad->IsFadingIn());
        k.keypad->StepAlphaUp();
        QTest::keyClick(k.keypad.get(), Qt::Key_Escape);
        QVERIFY(!k.keypad->isVisible());
        // One step up from 220.
        QCOMPARE(int(k.station.hue_to_save), 225);
    }

    void position_on_no_screen_opens_on_the_primary_screen() {
        // The window is built from its parts because the position must be in the settings before
        // the constructor runs. Each object is declared after those it refers to, so the window is
        // destroyed first.
        QTemporaryDir dir;
        SettingsStore store(dir.filePath("Talvero.conf"));
        EventLog log;
        RecordingMessages messages(log);
        RecordingPause pause(log);
        Station station(messages, pause);
        station.settings = DefaultSettings();
        station.settings.FlagLan = 0;
        // Left alone puts the window off every screen; Top is an ordinary value. The fallback
        // still replaces both coordinates.
        station.settings.Left = -30000;
        station.settings.Top = 40;
        KeypadWindow window(station, store);
        // The window is never shown: the constructor has already placed it.
        QCOMPARE(window.pos(), QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        // The fallback moves only the window; opening it does not overwrite the position in the
        // settings.
        QCOMPARE(station.settings.Left, -30000);
    }
};

QTEST_MAIN(TestKeypadWindow)
#include "test_keypad_window.moc"
