#include "extended/extended_window.h"

#include <functional>

#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "extended/extended_ids.h"
#include "preset_range.h"
#include "presets/preset_names_panel.h"
#include "settings/preset_names.h"
#include "station.h"
#include "station_change.h"
#include "widgets/dialog_units.h"
#include "widgets/icon_button.h"
#include "widgets/template_builder.h"

namespace {

using namespace extended_ids;
using K = ControlKind;

// The window's template: every control at its place and size, in tab order. The preset keys sit
// in a 4 x 4 grid of 13 x 11 units: columns at 32, 46, 60 and 74, rows at 82, 94, 106 and 118.
constexpr TemplateControl kTemplate[] = {
    {-1, K::GroupBox, "Preset", 1, 74, 87, 79},
    {kNumberBox, K::NumberField, "", 3, 90, 22, 14},
    {kPresetKeys[0], K::Button, "1", 32, 82, 13, 11},
    {kPresetKeys[1], K::Button, "2", 46, 82, 13, 11},
    {kPresetKeys[2], K::Button, "3", 60, 82, 13, 11},
    {kPresetKeys[3], K::Button, "4", 74, 82, 13, 11},
    {kPresetKeys[4], K::Button, "5", 32, 94, 13, 11},
    {kPresetKeys[5], K::Button, "6", 46, 94, 13, 11},
    {kPresetKeys[6], K::Button, "7", 60, 94, 13, 11},
    {kPresetKeys[7], K::Button, "8", 74, 94, 13, 11},
    {kPresetKeys[8], K::Button, "9", 32, 106, 13, 11},
    {kPresetKeys[9], K::Button, "10", 46, 106, 13, 11},
    {kPresetKeys[10], K::Button, "11", 60, 106, 13, 11},
    {kPresetKeys[11], K::Button, "12", 74, 106, 13, 11},
    {kPresetKeys[12], K::Button, "13", 32, 118, 13, 11},
    {kPresetKeys[13], K::Button, "14", 46, 118, 13, 11},
    {kPresetKeys[14], K::Button, "15", 60, 118, 13, 11},
    {kPresetKeys[15], K::Button, "16", 74, 118, 13, 11},
    {kGoTo, K::IconButton, "Вып.", 3, 130, 26, 20},
    {kSet, K::IconButton, "Записать", 61, 130, 26, 20},
    {kClear, K::IconButton, "Стереть", 32, 130, 26, 20},
    {-1, K::Label, "Number", 3, 82, 26, 8},
    {-1, K::GroupBox, "Auto Pan", 1, 40, 87, 31},
    {-1, K::GroupBox, "Auto Scan", 1, 9, 88, 31},
    {kAutoPan[0], K::Button, "Speed1", 2, 48, 28, 11},
    {kAutoPan[1], K::Button, "Speed2", 30, 48, 30, 11},
    {kAutoPan[2], K::Button, "Speed3", 60, 48, 27, 11},
    {kAutoPanOff, K::Button, "Off", 2, 59, 27, 11},
    {kAutoScan[0], K::Button, "Speed1", 2, 28, 28, 11},
    {kAutoScan[1], K::Button, "Speed2", 30, 28, 29, 11},
    {kAutoScan[2], K::Button, "Speed3", 60, 28, 28, 11},
    {kAutoScanOff, K::Button, "Auto Scan Off", 1, 17, 87, 11},
    {kLeftLimit, K::Button, "Left lim", 29, 59, 30, 11},
    {kRightLimit, K::Button, "Righ lim", 60, 59, 27, 11},
    {kClose, K::Button, "<<", 56, 1, 26, 11},
};

constexpr int kWidthUnits = 91;
constexpr int kHeightUnits = 154;

// One icon serves as both the hot and the normal picture.
struct IconPair {
    int id;
    int icon;
};
constexpr IconPair kIcons[] = {{kGoTo, 188}, {kSet, 187}, {kClear, 186}};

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
    m_exchange.BindNumber(FindControl<QLineEdit>(*this, kNumberBox),
                          m_station.keypad.preset_number);
    for (const IconPair& icon : kIcons) {
        FindControl<IconButton>(*this, icon.id)->SetIcons(icon.icon, icon.icon);
    }
    m_exchange.Load();
    m_change_listener = m_station.TellChanges([this](const StationChange& change) {
        if (change.kind == StationChange::Kind::Position) {
            ShowPresetInPlace();
        }
    });
    ShowPresetInPlace();
}

ExtendedWindow::~ExtendedWindow() {
    m_station.StopTellingChanges(m_change_listener);
}

void ExtendedWindow::ShowPresetNames(PresetNames& names) {
    if (m_names_panel != nullptr) {
        return;
    }
    m_names = &names;
    const DialogUnits units(font());
    const int template_width = width();
    m_names_panel = new PresetNamesPanel(this);
    m_names_panel->setGeometry(template_width, 0, units.ToPixelsX(PresetNamesPanel::kWidthUnits),
                               height());
    setFixedSize(template_width + m_names_panel->width(), height());
    connect(m_names_panel, &PresetNamesPanel::PresetPicked, this, &ExtendedWindow::OnPresetKey);
    connect(m_names_panel, &PresetNamesPanel::PicturesRequested, this,
            &ExtendedWindow::PicturesRequested);
    connect(&names, &PresetNames::Changed, this, [this](int camera) {
        if (camera == m_station.keypad.current_address) {
            RefreshPresetNames();
        }
    });
    m_names_panel->show();
    RefreshPresetNames();
}

void ExtendedWindow::RefreshPresetNames() {
    if (m_names_panel != nullptr) {
        m_names_panel->Show(m_names->Of(m_station.keypad.current_address),
                            m_station.CurrentPosition().preset);
    }
}

void ExtendedWindow::ShowPresetInPlace() {
    RefreshPresetNames();
    const std::optional<int> preset = m_station.CurrentPosition().preset;
    for (int key = 0; key < 16; ++key) {
        auto* button = FindControl<QPushButton>(*this, kPresetKeys[key]);
        const bool in_place = preset == key + 1;
        QFont font = button->font();
        font.setBold(in_place);
        font.setUnderline(in_place);
        button->setFont(font);
        button->setToolTip(in_place ? QStringLiteral("The camera is at this preset") : QString());
    }
}

void ExtendedWindow::BuildControls() {
    {
        TemplateBuilder builder(*this, kWidthUnits, kHeightUnits);
        for (const TemplateControl& entry : kTemplate) {
            builder.Build(entry);
        }
    }
    for (int key = 0; key < 16; ++key) {
        connect(FindControl<QPushButton>(*this, kPresetKeys[key]), &QPushButton::clicked, this,
                [this, key] { OnPresetKey(key + 1); });
    }
    // Otherwise the dialog would make the first key its default button, and Enter in the
    // number box would press it.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }

    CommandSenders& senders = m_station.Commands();
    const auto on_click = [this](int id, std::function<void()> action) {
        connect(FindControl<QPushButton>(*this, id), &QPushButton::clicked, this,
                std::move(action));
    };
    on_click(kGoTo, [&senders] { senders.SendGoToPreset(); });
    on_click(kSet, [&senders] { senders.SendSetPreset(); });
    on_click(kClear, [&senders] { senders.SendClearPreset(); });
    for (int speed = 1; speed <= 3; ++speed) {
        on_click(kAutoScan[speed - 1], [&senders, speed] { senders.SendAutoScan(speed); });
        on_click(kAutoPan[speed - 1], [&senders, speed] { senders.SendAutoPan(speed); });
    }
    on_click(kAutoScanOff, [&senders] { senders.SendAutoOff(); });
    on_click(kAutoPanOff, [&senders] { senders.SendAutoOff(); });
    on_click(kLeftLimit, [&senders] { senders.SendLeftLimit(); });
    on_click(kRightLimit, [&senders] { senders.SendRightLimit(); });
    on_click(kClose, [this] { accept(); });
    // Only the operator's typing counts; the window rewriting the box is no edit.
    connect(FindControl<QLineEdit>(*this, kNumberBox), &QLineEdit::textEdited, this,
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
    RefreshPresetNames();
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
