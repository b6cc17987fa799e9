#include "extended/extended_window.h"

#include <functional>
#include <vector>

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "widgets/dialog_units.h"
#include "widgets/icon_button.h"
#include "widgets/template_builder.h"

namespace {

// Control ids of the window's template.
constexpr int kNumberBoxId = 1151;
constexpr int kGoToId = 1148;
constexpr int kClearId = 1149;
constexpr int kSetId = 1150;
constexpr int kAutoScanOffId = 1126;
constexpr int kAutoScanIds[] = {1123, 1124, 1125};  // speeds 1, 2, 3
constexpr int kAutoPanIds[] = {1127, 1128, 1129};
constexpr int kAutoPanOffId = 1130;
constexpr int kLeftLimitId = 1131;
constexpr int kRightLimitId = 1132;
constexpr int kCloseId = 1152;
// The preset keys "1" to "16": 1122 for "1", then 1133 to 1147.
constexpr int kPresetKeyIds[] = {1122, 1133, 1134, 1135, 1136, 1137, 1138, 1139,
                                 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147};
constexpr int kPresetKeyColumns[] = {32, 46, 60, 74};
constexpr int kPresetKeyRows[] = {82, 94, 106, 118};
constexpr int kPresetKeyWidth = 13;
constexpr int kPresetKeyHeight = 11;

constexpr int kLowestPreset = 1;
constexpr int kHighestPreset = 255;

enum class Kind { Button, IconButton, GroupBox, Label, NumberBox, PresetKeys };

// The window's template: every control at its place and size, in tab order. The sixteen preset
// keys stand in one entry; their grid is above.
constexpr TemplateControl<Kind> kTemplate[] = {
    {-1, Kind::GroupBox, "Preset", 1, 74, 87, 79},
    {kNumberBoxId, Kind::NumberBox, "", 3, 90, 22, 14},
    {-1, Kind::PresetKeys, "", 0, 0, 0, 0},
    {kGoToId, Kind::IconButton, "Вып.", 3, 130, 26, 20},
    {kSetId, Kind::IconButton, "Записать", 61, 130, 26, 20},
    {kClearId, Kind::IconButton, "Стереть", 32, 130, 26, 20},
    {-1, Kind::Label, "Number", 3, 82, 26, 8},
    {-1, Kind::GroupBox, "Auto Pan", 1, 40, 87, 31},
    {-1, Kind::GroupBox, "Auto Scan", 1, 9, 88, 31},
    {kAutoPanIds[0], Kind::Button, "Speed1", 2, 48, 28, 11},
    {kAutoPanIds[1], Kind::Button, "Speed2", 30, 48, 30, 11},
    {kAutoPanIds[2], Kind::Button, "Speed3", 60, 48, 27, 11},
    {kAutoPanOffId, Kind::Button, "Off", 2, 59, 27, 11},
    {kAutoScanIds[0], Kind::Button, "Speed1", 2, 28, 28, 11},
    {kAutoScanIds[1], Kind::Button, "Speed2", 30, 28, 29, 11},
    {kAutoScanIds[2], Kind::Button, "Speed3", 60, 28, 28, 11},
    {kAutoScanOffId, Kind::Button, "Auto Scan Off", 1, 17, 87, 11},
    {kLeftLimitId, Kind::Button, "Left lim", 29, 59, 30, 11},
    {kRightLimitId, Kind::Button, "Righ lim", 60, 59, 27, 11},
    {kCloseId, Kind::Button, "<<", 56, 1, 26, 11},
};

constexpr int kWidthUnits = 91;
constexpr int kHeightUnits = 154;

// One icon serves as both the hot and the normal picture.
struct IconPair {
    int id;
    int icon;
};
constexpr IconPair kIcons[] = {{kGoToId, 188}, {kSetId, 187}, {kClearId, 186}};

}  // namespace

ExtendedWindow::ExtendedWindow(Station& station, QWidget* parent)
    : TranslucentDialog(station.settings.Hue, parent),
      m_station(station),
      m_exchange(station.messages, this) {
    setWindowTitle(QStringLiteral("Дополнительно"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFont(DialogUnits::DialogFont());
    BuildControls();
    m_exchange.BindNumber(ControlById<QLineEdit>(kNumberBoxId), m_station.keypad.preset_number);
    for (const IconPair& icon : kIcons) {
        ControlById<IconButton>(icon.id)->SetIcons(icon.icon, icon.icon);
    }
    m_exchange.Load();
}

void ExtendedWindow::BuildControls() {
    {
        TemplateBuilder builder(*this, kWidthUnits, kHeightUnits);
        for (const TemplateControl<Kind>& entry : kTemplate) {
            const QString caption = QString::fromUtf8(entry.caption);
            const QRect geometry = builder.Geometry(entry);
            switch (entry.kind) {
                case Kind::Button:
                    builder.Place(new QPushButton(caption, this), entry.id, geometry);
                    break;
                case Kind::IconButton:
                    builder.Place(new IconButton(caption, this), entry.id, geometry);
                    break;
                case Kind::GroupBox:
                    builder.Place(new QGroupBox(caption, this), entry.id, geometry);
                    break;
                case Kind::Label:
                    builder.Place(new QLabel(caption, this), entry.id, geometry);
                    break;
                case Kind::NumberBox: {
                    auto* box = new QLineEdit(this);
                    box->setAlignment(Qt::AlignCenter);
                    box->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(QStringLiteral("[0-9]*")), box));
                    builder.Place(box, entry.id, geometry);
                    break;
                }
                case Kind::PresetKeys:
                    for (int key = 0; key < 16; ++key) {
                        auto* button = new QPushButton(QString::number(key + 1), this);
                        builder.Place(button, kPresetKeyIds[key],
                                      builder.Units().ToPixels(kPresetKeyColumns[key % 4],
                                                               kPresetKeyRows[key / 4],
                                                               kPresetKeyWidth, kPresetKeyHeight));
                        connect(button, &QPushButton::clicked, this,
                                [this, key] { OnPresetKey(key + 1); });
                    }
                    break;
            }
        }
    }
    // Otherwise the dialog would make the first key its default button, and Enter in the
    // number box would press it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }

    CommandSenders& senders = m_station.Commands();
    const auto on_click = [this](int id, std::function<void()> action) {
        connect(ControlById<QPushButton>(id), &QPushButton::clicked, this, std::move(action));
    };
    on_click(kGoToId, [&senders] { senders.SendGoToPreset(); });
    on_click(kSetId, [&senders] { senders.SendSetPreset(); });
    on_click(kClearId, [&senders] { senders.SendClearPreset(); });
    for (int speed = 1; speed <= 3; ++speed) {
        on_click(kAutoScanIds[speed - 1], [&senders, speed] { senders.SendAutoScan(speed); });
        on_click(kAutoPanIds[speed - 1], [&senders, speed] { senders.SendAutoPan(speed); });
    }
    on_click(kAutoScanOffId, [&senders] { senders.SendAutoOff(); });
    on_click(kAutoPanOffId, [&senders] { senders.SendAutoOff(); });
    on_click(kLeftLimitId, [&senders] { senders.SendLeftLimit(); });
    on_click(kRightLimitId, [&senders] { senders.SendRightLimit(); });
    on_click(kCloseId, [this] { accept(); });
    // Only the operator's typing counts; the window rewriting the box is no edit.
    connect(ControlById<QLineEdit>(kNumberBoxId), &QLineEdit::textEdited, this,
            &ExtendedWindow::OnNumberEdited);
}

void ExtendedWindow::OpenBeside(const TranslucentDialog& main_window) {
    if (m_open) {
        return;
    }
    SetCurrentAlpha(kStartAlpha);
    SetTargetAlpha(main_window.CurrentAlpha());
    m_open = true;
    m_exchange.Load();
    const QRect keypad = main_window.frameGeometry();
    move(keypad.x() + keypad.width(), keypad.y());
    show();
    raise();
    activateWindow();
}

void ExtendedWindow::accept() {
    m_open = false;
    m_exchange.Save();
    TranslucentDialog::accept();
}

void ExtendedWindow::reject() {
    m_open = false;
    TranslucentDialog::reject();
}

void ExtendedWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The window has no default button: Enter clicks the push button that has the focus
        // and closes the window from anywhere else.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->hasFocus()) {
            button->click();
        } else {
            accept();
        }
        return;
    }
    TranslucentDialog::keyPressEvent(event);
}

void ExtendedWindow::OnPresetKey(int number) {
    m_station.keypad.preset_number = number;
    m_exchange.Load();
}

void ExtendedWindow::OnNumberEdited() {
    const int previous = m_station.keypad.preset_number;
    if (m_exchange.Save()) {
        const int number = m_station.keypad.preset_number;
        if (number < kLowestPreset || number > kHighestPreset) {
            m_station.messages.Show(Message::PresetOutOfRange, {}, this);
            m_station.keypad.preset_number = previous;
        }
    }
    m_exchange.Load();
}
