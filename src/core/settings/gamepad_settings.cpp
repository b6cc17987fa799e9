#include "settings/gamepad_settings.h"

#include <cmath>
#include <vector>

#include "preset_range.h"

namespace {

struct ActionName {
    PadAction::Kind kind;
    const char* text;
};

constexpr ActionName kActionNames[] = {
    {PadAction::Kind::None, "None"},
    {PadAction::Kind::PreviousCamera, "PreviousCamera"},
    {PadAction::Kind::NextCamera, "NextCamera"},
    {PadAction::Kind::Menu, "Menu"},
    {PadAction::Kind::FocusNear, "FocusNear"},
    {PadAction::Kind::FocusFar, "FocusFar"},
    {PadAction::Kind::ZoomTele, "ZoomTele"},
    {PadAction::Kind::ZoomWide, "ZoomWide"},
    {PadAction::Kind::HoldToSet, "HoldToSet"},
};

constexpr const char* kPresetWord = "Preset";

std::optional<int> WholeNumberIn(const QString& text, int lowest, int highest) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok || number < lowest || number > highest) {
        return std::nullopt;
    }
    return number;
}

bool ReadSwitch(bool& field, const QString& text) {
    const std::optional<int> number = WholeNumberIn(text, 0, 1);
    if (number) {
        field = *number == 1;
    }
    return number.has_value();
}

QString SwitchText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

std::vector<GamepadValue> BuildValues() {
    const GamepadSettings defaults = DefaultGamepadSettings();
    std::vector<GamepadValue> values{
        {QStringLiteral("Enabled"), SwitchText(defaults.enabled),
         [](GamepadSettings& s, const QString& text, int) { return ReadSwitch(s.enabled, text); },
         [](const GamepadSettings& s, int) { return SwitchText(s.enabled); }, 0},
        {QStringLiteral("Deadzone"), QString::number(defaults.deadzone_percent),
         [](GamepadSettings& s, const QString& text, int) {
             const std::optional<int> percent = WholeNumberIn(text, 0, 90);
             s.deadzone_percent = percent.value_or(s.deadzone_percent);
             return percent.has_value();
         },
         [](const GamepadSettings& s, int) { return QString::number(s.deadzone_percent); }, 0},
        {QStringLiteral("Curve"), QString::number(defaults.curve),
         [](GamepadSettings& s, const QString& text, int) {
             bool ok = false;
             const double exponent = text.trimmed().toDouble(&ok);
             if (!ok || !std::isfinite(exponent) || exponent < 1.0 || exponent > 4.0) {
                 return false;
             }
             s.curve = exponent;
             return true;
         },
         [](const GamepadSettings& s, int) { return QString::number(s.curve); }, 0},
        {QStringLiteral("SpeedCap"), QString::number(defaults.speed_cap),
         [](GamepadSettings& s, const QString& text, int) {
             const std::optional<int> cap = WholeNumberIn(text, 1, 0x3F);
             s.speed_cap = cap.value_or(s.speed_cap);
             return cap.has_value();
         },
         [](const GamepadSettings& s, int) { return QString::number(s.speed_cap); }, 0},
        {QStringLiteral("InvertTilt"), SwitchText(defaults.invert_tilt),
         [](GamepadSettings& s, const QString& text, int) {
             return ReadSwitch(s.invert_tilt, text);
         },
         [](const GamepadSettings& s, int) { return SwitchText(s.invert_tilt); }, 0},
    };
    for (int button = 0; button < kPadButtonCount; ++button) {
        values.push_back(
            {QLatin1String(kPadButtons[button].stored), PadActionText(defaults.buttons[button]),
             [](GamepadSettings& s, const QString& text, int index) {
                 const std::optional<PadAction> action = PadActionFromText(text);
                 if (action) {
                     s.buttons[index] = *action;
                 }
                 return action.has_value();
             },
             [](const GamepadSettings& s, int index) { return PadActionText(s.buttons[index]); },
             button});
    }
    return values;
}

}  // namespace

QString PadActionText(const PadAction& action) {
    if (action.kind == PadAction::Kind::Preset) {
        return QStringLiteral("%1 %2").arg(QLatin1String(kPresetWord)).arg(action.preset);
    }
    for (const ActionName& name : kActionNames) {
        if (name.kind == action.kind) {
            return QLatin1String(name.text);
        }
    }
    return QStringLiteral("None");
}

std::optional<PadAction> PadActionFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const ActionName& name : kActionNames) {
        if (trimmed == QLatin1String(name.text)) {
            return PadAction{name.kind, 0};
        }
    }
    const QLatin1String preset_word(kPresetWord);
    if (trimmed.startsWith(preset_word)) {
        if (const std::optional<int> preset =
                WholeNumberIn(trimmed.mid(preset_word.size()), kLowestPreset, kHighestPreset)) {
            return PadAction{PadAction::Kind::Preset, *preset};
        }
    }
    return std::nullopt;
}

GamepadSettings DefaultGamepadSettings() {
    using K = PadAction::Kind;
    GamepadSettings settings;
    settings.ActionOf(PadButton::A) = {K::Preset, 1};
    settings.ActionOf(PadButton::B) = {K::Preset, 2};
    settings.ActionOf(PadButton::X) = {K::Preset, 3};
    settings.ActionOf(PadButton::Y) = {K::Preset, 4};
    settings.ActionOf(PadButton::Back) = {K::HoldToSet, 0};
    settings.ActionOf(PadButton::Start) = {K::Menu, 0};
    settings.ActionOf(PadButton::LeftShoulder) = {K::FocusNear, 0};
    settings.ActionOf(PadButton::RightShoulder) = {K::FocusFar, 0};
    settings.ActionOf(PadButton::DpadLeft) = {K::PreviousCamera, 0};
    settings.ActionOf(PadButton::DpadRight) = {K::NextCamera, 0};
    return settings;
}

const std::vector<GamepadValue>& GamepadValues() {
    static const std::vector<GamepadValue> values = BuildValues();
    return values;
}
