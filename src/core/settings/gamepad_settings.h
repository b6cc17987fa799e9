#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QString>

// The gamepad buttons that can be given an action, in the order the store lists them.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
inline constexpr int kPadButtonCount = 12;

// The stick's speed scale: a deflection becomes a speed of 1..kStickSpeedSteps (of the camera's
// top speed), and the stored speed cap counts in these steps. 63, so that each step is one step
// of Pelco's pan and tilt speeds.
inline constexpr int kStickSpeedSteps = 0x3F;

// What is known of each button: its name in the store and its name for the operator.
struct PadButtonNames {
    PadButton button;
    const char* stored;  // "LeftShoulder"
    const char* label;   // "Left shoulder"
};

// Every button, in PadButton order.
inline constexpr std::array<PadButtonNames, kPadButtonCount> kPadButtons{{
    {PadButton::A, "A", "A"},
    {PadButton::B, "B", "B"},
    {PadButton::X, "X", "X"},
    {PadButton::Y, "Y", "Y"},
    {PadButton::Back, "Back", "Back"},
    {PadButton::Start, "Start", "Start"},
    {PadButton::LeftShoulder, "LeftShoulder", "Left shoulder"},
    {PadButton::RightShoulder, "RightShoulder", "Right shoulder"},
    {PadButton::DpadUp, "DpadUp", "D-pad up"},
    {PadButton::DpadDown, "DpadDown", "D-pad down"},
    {PadButton::DpadLeft, "DpadLeft", "D-pad left"},
    {PadButton::DpadRight, "DpadRight", "D-pad right"},
}};

// The table is indexed by the button: each row must sit at its own button's place.
constexpr bool PadButtonsInOrder() {
    for (int i = 0; i < kPadButtonCount; ++i) {
        if (static_cast<int>(kPadButtons[i].button) != i) {
            return false;
        }
    }
    return true;
}
static_assert(PadButtonsInOrder());

// What a gamepad button does. Preset buttons go to their preset, or store it while a button
// with HoldToSet is held; focus and zoom act while the button is held.
struct PadAction {
    enum class Kind {
        None,
        Preset,
        PreviousCamera,
        NextCamera,
        Menu,
        FocusNear,
        FocusFar,
        ZoomTele,
        ZoomWide,
        HoldToSet,
    };
    Kind kind = Kind::None;
    int preset = 0;  // 1..255, for Preset

    bool operator==(const PadAction&) const = default;
};

// The action's stored text: "None", "Preset 7", "NextCamera" ...
QString PadActionText(const PadAction& action);
// The action a stored text names, or nothing for a text that names none.
std::optional<PadAction> PadActionFromText(const QString& text);

// How the gamepad drives the cameras. Kept in the store's "Gamepad" group, apart from the
// keypad's settings; every value has a default, so a store without the group works.
struct GamepadSettings {
    bool enabled = true;
    int deadzone_percent = 15;         // 0..90: stick travel from the centre that moves nothing
    double curve = 2.0;                // 1..4: exponent from deflection to speed (1 is linear)
    int speed_cap = kStickSpeedSteps;  // 1..kStickSpeedSteps: the stick's highest speed
    bool invert_tilt = false;          // stick forward tilts down instead of up
    std::array<PadAction, kPadButtonCount> buttons{};

    PadAction& ActionOf(PadButton button) { return buttons[static_cast<int>(button)]; }
    const PadAction& ActionOf(PadButton button) const { return buttons[static_cast<int>(button)]; }
    bool operator==(const GamepadSettings&) const = default;
};

GamepadSettings DefaultGamepadSettings();

// One value of the "Gamepad" group: its name, its default as stored, how a stored text is
// read into the settings (false for a text it cannot take) and how the value is written.
struct GamepadValue {
    QString name;
    QString default_text;
    bool (*read)(GamepadSettings&, const QString& text, int index);
    QString (*write)(const GamepadSettings&, int index);
    int index;  // the button, for button values
};

// Every value of the group, in store order.
const std::vector<GamepadValue>& GamepadValues();
