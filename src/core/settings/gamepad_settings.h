#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QString>

struct ResetValue;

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

// The gamepad axes that can be given an action, in the order the store lists them. A stick's
// axis reads -1..1 (right, forward positive), a trigger's 0 (released) .. 1.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kPadAxisCount = 6;

struct PadAxisNames {
    PadAxis axis;
    const char* stored;  // "AxisLeftX"
    const char* label;   // "Left stick across"
};

// Every axis, in PadAxis order.
inline constexpr std::array<PadAxisNames, kPadAxisCount> kPadAxes{{
    {PadAxis::LeftX, "AxisLeftX", "Left stick across"},
    {PadAxis::LeftY, "AxisLeftY", "Left stick up and down"},
    {PadAxis::RightX, "AxisRightX", "Right stick across"},
    {PadAxis::RightY, "AxisRightY", "Right stick up and down"},
    {PadAxis::LeftTrigger, "AxisLeftTrigger", "Left trigger"},
    {PadAxis::RightTrigger, "AxisRightTrigger", "Right trigger"},
}};

constexpr bool PadAxesInOrder() {
    for (int i = 0; i < kPadAxisCount; ++i) {
        if (static_cast<int>(kPadAxes[i].axis) != i) {
            return false;
        }
    }
    return true;
}
static_assert(PadAxesInOrder());

// What an axis drives: pan or tilt at a speed that follows how far it goes, zoom or focus at
// their one speed once it is past the deadzone. Pan goes right, tilt up, zoom tele and focus far
// as the axis goes positive (a trigger only goes that way); inverted, the other way.
struct AxisAction {
    enum class Kind { None, Pan, Tilt, Zoom, Focus };
    Kind kind = Kind::None;
    bool inverted = false;

    bool operator==(const AxisAction&) const = default;
};

// The action's stored text: "None", "Pan", "-Zoom" (inverted) ...
QString AxisActionText(const AxisAction& action);
// The action a stored text names, or nothing for a text that names none.
std::optional<AxisAction> AxisActionFromText(const QString& text);

// What one pad's controls do.
struct PadMapping {
    std::array<PadAction, kPadButtonCount> buttons{};
    std::array<AxisAction, kPadAxisCount> axes{};

    PadAction& ActionOf(PadButton button) { return buttons[static_cast<int>(button)]; }
    const PadAction& ActionOf(PadButton button) const { return buttons[static_cast<int>(button)]; }
    AxisAction& ActionOf(PadAxis axis) { return axes[static_cast<int>(axis)]; }
    const AxisAction& ActionOf(PadAxis axis) const { return axes[static_cast<int>(axis)]; }
    bool operator==(const PadMapping&) const = default;
};

// How the gamepad drives the cameras. Kept in the store's "Gamepad" group, apart from the
// keypad's settings; every value has a default, so a store without the group works. A pad the
// operator gave a mapping of its own keeps it by its GUID (SDL's, the same for every pad of a
// model), in the "GamepadPads" group, whenever it is plugged in; any other pad maps as the
// "Gamepad" group says.
struct GamepadSettings {
    bool enabled = true;
    int deadzone_percent = 15;         // 0..90: stick travel from the centre that moves nothing
    double curve = 2.0;                // 1..4: exponent from deflection to speed (1 is linear)
    int speed_cap = kStickSpeedSteps;  // 1..kStickSpeedSteps: the stick's highest speed
    bool invert_tilt = false;          // stick forward tilts down instead of up
    PadMapping mapping;                // every pad's without one of its own
    // The pads with mappings of their own, by GUID, and the names they were seen under.
    std::map<QString, PadMapping> pads;
    std::map<QString, QString> pad_names;

    PadAction& ActionOf(PadButton button) { return mapping.ActionOf(button); }
    const PadAction& ActionOf(PadButton button) const { return mapping.ActionOf(button); }
    // The mapping of the pad with the GUID.
    const PadMapping& MappingFor(const QString& guid) const {
        const auto own = pads.find(guid);
        return own == pads.end() ? mapping : own->second;
    }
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

// The pads' own mappings from the "GamepadPads" group's texts (SettingsStore::ReadTexts), each
// "GUID/Name" and "GUID/CONTROL" (a button's or an axis's stored name): a control not given
// maps as the group "Gamepad" maps it; one that cannot be read does too, and is added to reset,
// named "GamepadPads/GUID/CONTROL".
void ReadPadMappings(const std::map<QString, QString>& texts, GamepadSettings& settings,
                     std::vector<ResetValue>& reset);
// The texts to keep (SettingsStore::WriteTexts): every control of every pad with its own.
std::map<QString, QString> PadMappingTexts(const GamepadSettings& settings);
inline const QString kGamepadPadsGroup = QStringLiteral("GamepadPads");
