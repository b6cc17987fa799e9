#include "settings/gamepad_settings.h"

#include <cmath>
#include <vector>

#include "preset_range.h"
#include "settings/settings_store.h"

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

struct AxisName {
    AxisAction::Kind kind;
    const char* text;
};

constexpr AxisName kAxisNames[] = {
    {AxisAction::Kind::None, "None"},   {AxisAction::Kind::Pan, "Pan"},
    {AxisAction::Kind::Tilt, "Tilt"},   {AxisAction::Kind::Zoom, "Zoom"},
    {AxisAction::Kind::Focus, "Focus"},
};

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
        values.push_back({QLatin1String(kPadButtons[button].stored),
                          PadActionText(defaults.mapping.buttons[button]),
                          [](GamepadSettings& s, const QString& text, int index) {
                              const std::optional<PadAction> action = PadActionFromText(text);
                              if (action) {
                                  s.mapping.buttons[index] = *action;
                              }
                              return action.has_value();
                          },
                          [](const GamepadSettings& s, int index) {
                              return PadActionText(s.mapping.buttons[index]);
                          },
                          button});
    }
    for (int axis = 0; axis < kPadAxisCount; ++axis) {
        values.push_back({QLatin1String(kPadAxes[axis].stored),
                          AxisActionText(defaults.mapping.axes[axis]),
                          [](GamepadSettings& s, const QString& text, int index) {
                              const std::optional<AxisAction> action = AxisActionFromText(text);
                              if (action) {
                                  s.mapping.axes[index] = *action;
                              }
                              return action.has_value();
                          },
                          [](const GamepadSettings& s, int index) {
                              return AxisActionText(s.mapping.axes[index]);
                          },
                          axis});
    }
    return values;
}

// A control of a pad's mapping by its stored name: whether the text was read into it, or
// nothing for a name that is no control's.
std::optional<bool> ReadControl(PadMapping& mapping, const QString& name, const QString& text) {
    for (const PadButtonNames& button : kPadButtons) {
        if (name == QLatin1String(button.stored)) {
            const std::optional<PadAction> action = PadActionFromText(text);
            if (action) {
                mapping.ActionOf(button.button) = *action;
            }
            return action.has_value();
        }
    }
    for (const PadAxisNames& axis : kPadAxes) {
        if (name == QLatin1String(axis.stored)) {
            const std::optional<AxisAction> action = AxisActionFromText(text);
            if (action) {
                mapping.ActionOf(axis.axis) = *action;
            }
            return action.has_value();
        }
    }
    return std::nullopt;
}

// A control's text in the mapping, by its stored name.
QString ControlText(const PadMapping& mapping, const QString& name) {
    for (const PadButtonNames& button : kPadButtons) {
        if (name == QLatin1String(button.stored)) {
            return PadActionText(mapping.ActionOf(button.button));
        }
    }
    for (const PadAxisNames& axis : kPadAxes) {
        if (name == QLatin1String(axis.stored)) {
            return AxisActionText(mapping.ActionOf(axis.axis));
        }
    }
    return {};
}

const QString kNameKey = QStringLiteral("Name");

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

QString AxisActionText(const AxisAction& action) {
    for (const AxisName& name : kAxisNames) {
        if (name.kind == action.kind) {
            const QString text = QLatin1String(name.text);
            return action.inverted && action.kind != AxisAction::Kind::None
                       ? QStringLiteral("-") + text
                       : text;
        }
    }
    return QStringLiteral("None");
}

std::optional<AxisAction> AxisActionFromText(const QString& text) {
    QString trimmed = text.trimmed();
    const bool inverted = trimmed.startsWith(QLatin1Char('-'));
    if (inverted) {
        trimmed.remove(0, 1);
    }
    for (const AxisName& name : kAxisNames) {
        if (trimmed == QLatin1String(name.text) &&
            !(inverted && name.kind == AxisAction::Kind::None)) {
            return AxisAction{name.kind, inverted};
        }
    }
    return std::nullopt;
}

void ReadPadMappings(const std::map<QString, QString>& texts, GamepadSettings& settings,
                     std::vector<ResetValue>& reset) {
    settings.pads.clear();
    settings.pad_names.clear();
    for (const auto& [key, text] : texts) {
        const QStringList parts = key.split(QLatin1Char('/'));
        if (parts.size() != 2 || parts[0].isEmpty()) {
            continue;
        }
        const QString& guid = parts[0];
        PadMapping& mapping = settings.pads.try_emplace(guid, settings.mapping).first->second;
        if (parts[1] == kNameKey) {
            settings.pad_names[guid] = text;
        } else if (ReadControl(mapping, parts[1], text) == false) {
            reset.push_back({kGamepadPadsGroup + QLatin1Char('/') + key,
                             ControlText(settings.mapping, parts[1])});
        }
    }
}

std::map<QString, QString> PadMappingTexts(const GamepadSettings& settings) {
    std::map<QString, QString> texts;
    for (const auto& [guid, mapping] : settings.pads) {
        const QString prefix = guid + QLatin1Char('/');
        if (const auto name = settings.pad_names.find(guid); name != settings.pad_names.end()) {
            texts[prefix + kNameKey] = name->second;
        }
        for (const PadButtonNames& button : kPadButtons) {
            texts[prefix + QLatin1String(button.stored)] =
                PadActionText(mapping.ActionOf(button.button));
        }
        for (const PadAxisNames& axis : kPadAxes) {
            texts[prefix + QLatin1String(axis.stored)] =
                AxisActionText(mapping.ActionOf(axis.axis));
        }
    }
    return texts;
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
    // The left stick pans and tilts, the right stick's up and down and the triggers zoom (the
    // right trigger tele, the left wide).
    using A = AxisAction::Kind;
    PadMapping& mapping = settings.mapping;
    mapping.ActionOf(PadAxis::LeftX) = {A::Pan, false};
    mapping.ActionOf(PadAxis::LeftY) = {A::Tilt, false};
    mapping.ActionOf(PadAxis::RightY) = {A::Zoom, false};
    mapping.ActionOf(PadAxis::RightTrigger) = {A::Zoom, false};
    mapping.ActionOf(PadAxis::LeftTrigger) = {A::Zoom, true};
    return settings;
}

const std::vector<GamepadValue>& GamepadValues() {
    static const std::vector<GamepadValue> values = BuildValues();
    return values;
}
