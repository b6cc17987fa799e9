// Gamepad mapping through SDL's virtual pads (no device, no video), to frames on a loopback
// link: a pad given a mapping of its own keeps it by its GUID when it is plugged in again while
// another model maps as every pad does; the mappings are stored and read back; in the
// "Keyboard and gamepad" window, working a control picks its row and a choice there maps it, and
// keys given actions are stored and read back.
//
// Known answers: the command bits and checksum rule of the Pelco D Protocol Manual (Pelco
// TF-0002, version 2 revision 1, 2003); each checksum summed by hand.
#include <chrono>

#include <SDL2/SDL.h>
#include <QComboBox>
#include <QTest>

#include "gamepad_source.h"
#include "input/input_mapping_window.h"
#include "support/keypad_desk.h"
#include "support/virtual_pad.h"

using namespace std::chrono_literals;

namespace {

constexpr Sint16 kFull = 32767;
constexpr Sint16 kTriggerReleased = -32768;
constexpr const char* kRightFull = "FF 01 00 02 3F 00 42";  // 01+02+3F = 42
constexpr const char* kStop = "FF 01 00 00 00 00 01";
constexpr const char* kPreset1 = "FF 01 00 07 00 01 09";  // 01+07+01 = 09
constexpr const char* kPreset7 = "FF 01 00 07 00 07 0F";  // 01+07+07 = 0F
constexpr const char* kPreset9 = "FF 01 00 07 00 09 11";  // 01+07+09 = 11

// The gamepad source over a station that sends to a loopback listener, a tenth of a second
// between polls; each call gives the frames sent since the last.
struct Pads {
    Pads() { desk.station.OpenLinks(LinkUse::SendOnly); }
    QStringList Poll() {
        now += 100ms;
        source.Poll(now);
        QTest::qWait(20);
        const QStringList all = desk.Frames();
        const QStringList fresh = all.mid(seen);
        seen = all.size();
        return fresh;
    }
    // A pad plugged in, at rest (its triggers released), and seen.
    void PlugIn(VirtualPad& pad) {
        pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerReleased);
        pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerReleased);
        Poll();
        Poll();
    }
    QString GuidOf(const QString& name) const {
        for (const GamepadSource::Pad& pad : source.Pads()) {
            if (pad.name == name) {
                return pad.guid;
            }
        }
        return {};
    }

    KeypadDesk desk;
    GamepadSettings settings = DefaultGamepadSettings();
    GamepadSource source{desk.station, settings};
    GamepadControl::Clock::time_point now{};
    qsizetype seen = 0;
};

// The frames a press of the button sends; the button is let go after.
QStringList Press(Pads& pads, VirtualPad& pad, SDL_GameControllerButton button) {
    pad.Button(button, true);
    const QStringList frames = pads.Poll();
    pad.Button(button, false);
    pads.Poll();
    return frames;
}

}  // namespace

class TestGamepadMapping : public QObject {
    Q_OBJECT

private slots:
    void a_pad_keeps_its_own_mapping_by_guid() {
        Pads p;
        QVERIFY2(p.source.Open(), qPrintable(p.source.Error()));
        QString guid_a;
        {
            VirtualPad a("Pad A", 1);
            QVERIFY(a.ok());
            p.PlugIn(a);
            guid_a = p.GuidOf(QStringLiteral("Pad A"));
            QVERIFY(!guid_a.isEmpty());
            // Its own: the right stick pans, the left does nothing, A goes to preset 7.
            PadMapping own = p.settings.mapping;
            own.ActionOf(PadAxis::LeftX) = {};
            own.ActionOf(PadAxis::RightX) = {AxisAction::Kind::Pan, false};
            own.ActionOf(PadButton::A) = {PadAction::Kind::Preset, 7};
            p.settings.pads[guid_a] = own;
            p.source.MappingsChanged();
        }
        p.Poll();
        VirtualPad b("Pad B", 2);
        QVERIFY(b.ok());
        p.PlugIn(b);
        QVERIFY(p.GuidOf(QStringLiteral("Pad B")) != guid_a);
        QCOMPARE(Press(p, b, SDL_CONTROLLER_BUTTON_A), QStringList{kPreset1});
        b.Unplug();
        p.Poll();

        // Plugged in again, pad A maps as its own says.
        VirtualPad a("Pad A", 1);
        QVERIFY(a.ok());
        p.PlugIn(a);
        QCOMPARE(p.GuidOf(QStringLiteral("Pad A")), guid_a);
        a.Axis(SDL_CONTROLLER_AXIS_LEFTX, kFull);
        QCOMPARE(p.Poll(), QStringList{});
        a.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        a.Axis(SDL_CONTROLLER_AXIS_RIGHTX, kFull);
        QCOMPARE(p.Poll(), QStringList{kRightFull});
        a.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
        QCOMPARE(p.Poll(), QStringList{kStop});
        QCOMPARE(Press(p, a, SDL_CONTROLLER_BUTTON_A), QStringList{kPreset7});
    }

    // Every pad's mapping and each pad's own go into the store and come back as they were; a
    // hand-typed control that reads as no action takes every pad's and is told.
    void mappings_are_stored_and_read_back() {
        KeypadDesk desk;
        GamepadSettings settings = DefaultGamepadSettings();
        settings.mapping.ActionOf(PadAxis::RightX) = {AxisAction::Kind::Focus, true};
        PadMapping own = settings.mapping;
        own.ActionOf(PadButton::Y) = {PadAction::Kind::Preset, 200};
        own.ActionOf(PadAxis::LeftY) = {AxisAction::Kind::Tilt, true};
        settings.pads[QStringLiteral("03000000091200000100000000000000")] = own;
        settings.pad_names[QStringLiteral("03000000091200000100000000000000")] =
            QStringLiteral("Pad A");
        QVERIFY(!desk.store.SaveGamepadSettings(settings));
        GamepadSettings read;
        QVERIFY(desk.store.LoadGamepadSettings(read).empty());
        QCOMPARE(read, settings);

        QVERIFY(!desk.store.WriteTexts(
            kGamepadPadsGroup,
            {{QStringLiteral("03000000091200000100000000000000/AxisLeftX"), "Sideways"},
             {QStringLiteral("03000000091200000100000000000000/B"), "Preset 4"}}));
        const std::vector<ResetValue> reset = desk.store.LoadGamepadSettings(read);
        QCOMPARE(reset, (std::vector<ResetValue>{
                            {"GamepadPads/03000000091200000100000000000000/AxisLeftX", "Pan"}}));
        const PadMapping& back =
            read.MappingFor(QStringLiteral("03000000091200000100000000000000"));
        QCOMPARE(back.ActionOf(PadAxis::LeftX), (AxisAction{AxisAction::Kind::Pan, false}));
        QCOMPARE(back.ActionOf(PadButton::B), (PadAction{PadAction::Kind::Preset, 4}));
    }

    // The window on pad C's own mapping: button X worked on the pad picks X's row, a choice of
    // "Go to preset 9" there is the pad's own from now on (stored), and the pad's X then goes
    // to preset 9; every pad's mapping keeps X at preset 3.
    void the_window_finds_a_worked_control_and_maps_it() {
        Pads p;
        QVERIFY2(p.source.Open(), qPrintable(p.source.Error()));
        VirtualPad c("Pad C", 3);
        QVERIFY(c.ok());
        std::vector<AssignedKey> keys;
        InputMappingWindow window(p.settings, &p.source, keys, p.desk.store, p.desk.messages);
        p.PlugIn(c);
        const QString guid = p.GuidOf(QStringLiteral("Pad C"));
        window.ChooseMapping(guid);
        QCOMPARE(window.MappingChoice()->currentText(), QStringLiteral("Pad C (plugged in)"));
        Press(p, c, SDL_CONTROLLER_BUTTON_X);
        QCOMPARE(window.PickedControl(), QStringLiteral("X"));
        QComboBox* x = window.ActionChoice(QStringLiteral("X"));
        x->setCurrentIndex(x->findData(QStringLiteral("Preset 9")));
        QCOMPARE(p.settings.MappingFor(guid).ActionOf(PadButton::X),
                 (PadAction{PadAction::Kind::Preset, 9}));
        QCOMPARE(p.settings.mapping.ActionOf(PadButton::X),
                 (PadAction{PadAction::Kind::Preset, 3}));
        QCOMPARE(p.desk.store.ReadTexts(kGamepadPadsGroup).at(guid + QStringLiteral("/X")),
                 QStringLiteral("Preset 9"));
        QVERIFY(window.HelpText().contains(QStringLiteral("Pad C")));
        // Seen at rest once after it was given another action, it acts again.
        p.Poll();
        QCOMPARE(Press(p, c, SDL_CONTROLLER_BUTTON_X), QStringList{kPreset9});
    }

    // A key given an action twice keeps the second; the keys are stored in order and read back
    // alike; a hand-typed value that names no action is left out and told; the help lists them.
    void the_keys_page_assigns_and_stores_keys() {
        KeypadDesk desk;
        GamepadSettings settings = DefaultGamepadSettings();
        std::vector<AssignedKey> keys;
        InputMappingWindow window(settings, nullptr, keys, desk.store, desk.messages);
        const QKeyCombination ctrl_q(Qt::ControlModifier, Qt::Key_Q);
        window.AssignKey(ctrl_q, {Hotkey::Kind::GoToPreset, Motion::Left, 5});
        window.AssignKey(ctrl_q, {Hotkey::Kind::Move, Motion::ZoomTele, 0});
        window.AssignKey(QKeyCombination(Qt::ShiftModifier, Qt::Key_F2),
                         {Hotkey::Kind::NextCamera, Motion::Left, 0});
        const std::map<QString, QString> stored = desk.store.ReadTexts(kKeysGroup);
        QCOMPARE(stored, (std::map<QString, QString>{{"1", "zoom-tele: Ctrl+Q"},
                                                     {"2", "next camera: Shift+F2"}}));
        std::vector<ResetValue> reset;
        QCOMPARE(ReadAssignedKeys(stored, reset), keys);
        QVERIFY(reset.empty());
        QVERIFY(window.HelpText().contains(QStringLiteral("zoom-tele (yours)")));

        std::map<QString, QString> typed = stored;
        typed["3"] = "sideways: Ctrl+E";
        QCOMPARE(ReadAssignedKeys(typed, reset), keys);
        QCOMPARE(reset, (std::vector<ResetValue>{{"Keys/3", ""}}));
        window.RemoveKey(ctrl_q);
        QCOMPARE(desk.store.ReadTexts(kKeysGroup),
                 (std::map<QString, QString>{{"1", "next camera: Shift+F2"}}));
    }
};

QTEST_MAIN(TestGamepadMapping)
#include "test_gamepad_mapping.moc"
