#include "input/input_help.h"

#include <utility>
#include <vector>

#include <QKeySequence>

#include "input/key_bindings.h"

namespace {

using Row = std::pair<QString, QString>;

std::vector<Row> KeyboardRows(const std::vector<AssignedKey>& keys) {
    std::vector<Row> rows;
    rows.reserve(keys.size() + KeyBindingRows().size());
    for (const AssignedKey& key : keys) {
        rows.emplace_back(QKeySequence(key.key).toString(QKeySequence::NativeText),
                          HotkeyText(key.hotkey) + QStringLiteral(" (yours)"));
    }
    for (const KeyBindingRow& row : KeyBindingRows()) {
        rows.emplace_back(QString::fromUtf8(row.keys), QString::fromUtf8(row.action));
    }
    return rows;
}

QString ButtonLabel(int button) {
    return QLatin1String(kPadButtons[button].label);
}

QString ActionDescription(const PadAction& action, const QString& set_button) {
    using K = PadAction::Kind;
    switch (action.kind) {
        case K::Preset:
            return set_button.isEmpty() ? QStringLiteral("go to preset %1").arg(action.preset)
                                        : QStringLiteral("go to preset %1; with %2 held: set it")
                                              .arg(action.preset)
                                              .arg(set_button);
        case K::PreviousCamera:
            return QStringLiteral("previous camera");
        case K::NextCamera:
            return QStringLiteral("next camera");
        case K::Menu:
            return QStringLiteral("camera menu");
        case K::FocusNear:
            return QStringLiteral("focus near, while held");
        case K::FocusFar:
            return QStringLiteral("focus far, while held");
        case K::ZoomTele:
            return QStringLiteral("zoom tele, while held");
        case K::ZoomWide:
            return QStringLiteral("zoom wide, while held");
        case K::HoldToSet:
            return QStringLiteral("held: preset buttons set their preset");
        case K::None:
            break;
    }
    return {};
}

QString AxisDescription(const AxisAction& action, bool invert_tilt) {
    using A = AxisAction::Kind;
    const bool inverted = action.inverted != (action.kind == A::Tilt && invert_tilt);
    switch (action.kind) {
        case A::Pan:
            return inverted ? QStringLiteral("pan, left as it goes right, faster the further")
                            : QStringLiteral("pan, faster the further it goes");
        case A::Tilt:
            return inverted ? QStringLiteral("tilt, down as it goes forward, faster the further")
                            : QStringLiteral("tilt, faster the further it goes");
        case A::Zoom:
            return inverted ? QStringLiteral("zoom wide (the other way: tele)")
                            : QStringLiteral("zoom tele (the other way: wide)");
        case A::Focus:
            return inverted ? QStringLiteral("focus near (the other way: far)")
                            : QStringLiteral("focus far (the other way: near)");
        case A::None:
            break;
    }
    return {};
}

// The pads that map otherwise than every pad does.
QString OwnMappingsLine(const GamepadSettings& gamepad) {
    if (gamepad.pads.empty()) {
        return {};
    }
    QStringList names;
    for (const auto& [guid, mapping] : gamepad.pads) {
        const auto name = gamepad.pad_names.find(guid);
        names << (name == gamepad.pad_names.end() ? guid : name->second).toHtmlEscaped();
    }
    return QStringLiteral("<p>With a mapping of their own (below): %1.</p>")
        .arg(names.join(QStringLiteral(", ")));
}

QString Table(const std::vector<Row>& rows) {
    QString html = QStringLiteral("<table cellspacing=\"2\">");
    for (const auto& [keys, action] : rows) {
        html += QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
                    .arg(keys.toHtmlEscaped(), action.toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

QString PadLine(const GamepadStatus& status) {
    if (!status.enabled) {
        return QStringLiteral("Turned off in the settings (Gamepad/Enabled).");
    }
    if (!status.error.isEmpty()) {
        return QStringLiteral("Gamepads cannot be read: %1").arg(status.error.toHtmlEscaped());
    }
    if (status.pad_names.isEmpty()) {
        return QStringLiteral("No gamepad connected; one plugged in is used at once.");
    }
    return QStringLiteral("Connected: %1")
        .arg(status.pad_names.join(QStringLiteral(", ")).toHtmlEscaped());
}

}  // namespace

QString InputHelpText(const GamepadSettings& gamepad, const GamepadStatus& status,
                      const std::vector<AssignedKey>& keys) {
    QString set_button;
    for (int button = 0; button < kPadButtonCount; ++button) {
        if (gamepad.mapping.buttons[button].kind == PadAction::Kind::HoldToSet) {
            set_button = ButtonLabel(button);
        }
    }
    std::vector<Row> pad_rows;
    for (int axis = 0; axis < kPadAxisCount; ++axis) {
        const QString description =
            AxisDescription(gamepad.mapping.axes[axis], gamepad.invert_tilt);
        if (!description.isEmpty()) {
            pad_rows.emplace_back(QLatin1String(kPadAxes[axis].label), description);
        }
    }
    for (int button = 0; button < kPadButtonCount; ++button) {
        const QString description = ActionDescription(gamepad.mapping.buttons[button], set_button);
        if (!description.isEmpty()) {
            pad_rows.emplace_back(ButtonLabel(button), description);
        }
    }
    return QStringLiteral(
               "<p><b>Keyboard</b>, while the keypad or the extended window is "
               "active. A held key moves the camera at the keypad's speed until it is "
               "released.</p>") +
           Table(KeyboardRows(keys)) +
           QStringLiteral("<p><b>Gamepad</b>, whichever window is active. %1</p>")
               .arg(PadLine(status)) +
           Table(pad_rows) + OwnMappingsLine(gamepad);
}
