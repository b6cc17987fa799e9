// Real SDL with its virtual gamepad (no device, no video): pads that come and go while the
// program runs, initial values that must not move a camera, and buttons, through to frames on a
// loopback link.
//
// Known answers: the command bits and checksum rule of the Pelco D Protocol Manual (Pelco
// TF-0002, version 2 revision 1, 2003); each checksum summed by hand.
#include <chrono>

#include <SDL2/SDL.h>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "gamepad_source.h"
#include "support/keypad_desk.h"
#include "support/virtual_pad.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kStop = "FF 01 00 00 00 00 01";
constexpr const char* kRightFull = "FF 01 00 02 3F 00 42";
constexpr Sint16 kFull = 32767;
// A trigger's raw axis runs from -32768 (released) to 32767 (pressed fully).
constexpr Sint16 kTriggerReleased = -32768;

// The gamepad source over a station that sends to a loopback listener; each poll a tenth of a
// second after the one before.
struct Desk {
    Desk() { desk.station.OpenLinks(LinkUse::SendOnly); }
    QStringList Poll() {
        now += 100ms;
        source.Poll(now);
        return desk.Frames();
    }

    KeypadDesk desk;
    GamepadSettings settings = DefaultGamepadSettings();
    GamepadSource source{desk.station, settings};
    GamepadControl::Clock::time_point now{};
};

}  // namespace

class TestGamepadSource : public QObject {
    Q_OBJECT

private slots:
    void pads_come_and_go_and_only_a_let_go_control_moves() {
        Desk d;
        QVERIFY2(d.source.Open(), qPrintable(d.source.Error()));
        QCOMPARE(d.source.PadNames(), QStringList());
        {
            VirtualPad pad;
            QVERIFY(pad.ok());
            // Held off centre as the pad appears, and its triggers half pressed.
            pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
            pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
            pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
            QCOMPARE(d.Poll(), QStringList());
            QCOMPARE(d.source.PadNames(), QStringList({"Talvero test pad"}));
            QCOMPARE(d.Poll(), QStringList());
            pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
            pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
            pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
            QCOMPARE(d.Poll(), QStringList());
            pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, kFull);
            QCOMPARE(d.Poll(), QStringList({kRightFull}));
            pad.Unplug();
            QCOMPARE(d.Poll(), QStringList({kRightFull, kStop}));
            QCOMPARE(d.source.PadNames(), QStringList());
        }
        VirtualPad again;
        QVERIFY(again.ok());
        again.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
        d.Poll();
        again.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
        QCOMPARE(d.Poll().last(), "FF 01 00 20 00 00 21");
        again.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
        QCOMPARE(d.Poll().last(), kStop);
    }

    void buttons_reach_presets_and_cameras() {
        Desk d;
        QVERIFY2(d.source.Open(), qPrintable(d.source.Error()));
        VirtualPad pad;
        QVERIFY(pad.ok());
        d.Poll();
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
        pad.Button(SDL_CONTROLLER_BUTTON_Y, true);
        d.Poll();
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
        pad.Button(SDL_CONTROLLER_BUTTON_Y, false);
        d.Poll();
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
        d.Poll();
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        // Set preset 4 at camera 1, then go to preset 1 at camera 2.
        QCOMPARE(d.Poll(), QStringList({"FF 01 00 03 00 04 08", "FF 02 00 07 00 01 0A"}));
        QCOMPARE(d.desk.station.keypad.current_address, std::uint8_t{2});
    }

    // Without an input folder nothing is looked for, not even now and then: the device folder is
    // watched for it, and once it comes a pad plugged in is found.
    void pads_are_looked_for_when_the_input_folder_appears() {
        Desk d;
        QTemporaryDir devices;
        QVERIFY(devices.isValid());
        d.source.SetDeviceFolder(devices.path());
        d.source.Start();
        QVERIFY2(d.source.Error().isEmpty(), qPrintable(d.source.Error()));
        // The look for pads already there at the start ends first.
        QTest::qWait(int(GamepadSource::kLookAfterDeviceChange.count()) + 200);
        VirtualPad pad;
        QVERIFY(pad.ok());
        QTest::qWait(2 * int(GamepadSource::kLookForPadsInterval.count()));
        QCOMPARE(d.source.PadNames(), QStringList());
        QVERIFY(QDir(devices.path()).mkdir(QStringLiteral("input")));
        QTRY_COMPARE(d.source.PadNames(), QStringList({"Talvero test pad"}));
    }

    void turned_off_in_the_settings_it_reads_nothing() {
        KeypadDesk desk;
        GamepadSettings settings = DefaultGamepadSettings();
        settings.enabled = false;
        GamepadSource source(desk.station, settings);
        QVERIFY(!source.Open());
        QCOMPARE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), Uint32{0});
    }
};

QTEST_MAIN(TestGamepadSource)
#include "test_gamepad_source.moc"
