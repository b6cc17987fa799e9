#include "keypad/keypad_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>

#include "widgets/dialog_units.h"
#include "widgets/icon_button.h"
#include "widgets/template_builder.h"

namespace {

// Control ids of the keypad's template.
constexpr int kExitId = 1;
constexpr int kAuxOnId = 1005;
constexpr int kUpId = 1029;
constexpr int kDownId = 1031;
constexpr int kRightId = 1032;
constexpr int kLeftId = 1033;
constexpr int kRightUpId = 1034;
constexpr int kLeftUpId = 1035;
constexpr int kRightDownId = 1036;
constexpr int kLeftDownId = 1037;
constexpr int kSpeedSliderId = 1038;
constexpr int kSpeedFieldId = 1039;
constexpr int kZoomTeleId = 1040;
constexpr int kZoomWideId = 1041;
constexpr int kFocusFarId = 1042;
constexpr int kFocusNearId = 1043;
constexpr int kDeviceNumberId = 1044;
constexpr int kAboutId = 1045;
constexpr int kAuxListId = 1082;
constexpr int kAuxOffId = 1083;
constexpr int kMenuOnId = 1084;
constexpr int kMenuOffId = 1085;
constexpr int kConfigureId = 1103;
constexpr int kExtendedId = 1120;
constexpr int kMinimizeId = 1153;

constexpr int kMotionKeyIds[] = {kUpId,       kDownId,     kRightId,     kLeftId,
                                 kRightUpId,  kLeftUpId,   kRightDownId, kLeftDownId,
                                 kZoomTeleId, kZoomWideId, kFocusFarId,  kFocusNearId};

enum class Kind { IconButton, Button, GroupBox, CentredGroupBox, Label, Field, Slider, List };

// The keypad's template: every control at its place and size, in tab order.
constexpr TemplateControl<Kind> kTemplate[] = {
    {kExitId, Kind::IconButton, "Выход", 90, 21, 22, 12},
    {kUpId, Kind::IconButton, "Up", 59, 88, 28, 22},
    {kDownId, Kind::IconButton, "Down", 59, 129, 28, 22},
    {kRightId, Kind::IconButton, "Right", 85, 108, 28, 22},
    {kLeftId, Kind::IconButton, "Left", 32, 108, 28, 22},
    {-1, Kind::GroupBox, "PTZ", 0, 37, 115, 118},
    {kRightUpId, Kind::IconButton, "RightUp", 85, 88, 28, 22},
    {kLeftUpId, Kind::IconButton, "LeftUp", 32, 88, 28, 22},
    {kRightDownId, Kind::IconButton, "RightDown", 85, 129, 28, 22},
    {kLeftDownId, Kind::IconButton, "LeftDown", 32, 129, 28, 22},
    {kSpeedSliderId, Kind::Slider, "", 3, 106, 24, 46},
    {-1, Kind::GroupBox, "", 0, 84, 31, 69},
    {-1, Kind::Label, "Speed", 5, 90, 21, 8},
    {kSpeedFieldId, Kind::Field, "", 3, 98, 24, 12},
    {kZoomTeleId, Kind::IconButton, "ZoomTele", 35, 53, 33, 14},
    {kZoomWideId, Kind::IconButton, "ZoomWide", 35, 67, 33, 14},
    {kFocusFarId, Kind::IconButton, "FocusFar", 76, 52, 15, 29},
    {kFocusNearId, Kind::IconButton, "FocusNear", 93, 52, 15, 29},
    {-1, Kind::CentredGroupBox, "ZOOM", 33, 44, 37, 39},
    {-1, Kind::CentredGroupBox, "FOCUS", 74, 44, 37, 39},
    {-1, Kind::GroupBox, "", 0, 44, 31, 39},
    {-1, Kind::Label, "Number", 4, 50, 26, 8},
    {-1, Kind::Label, "device", 3, 57, 22, 8},
    {kDeviceNumberId, Kind::Field, "", 2, 65, 24, 14},
    {-1, Kind::GroupBox, "AUX", 11, 0, 47, 35},
    {-1, Kind::GroupBox, "Menu", 60, 0, 26, 35},
    {kAuxListId, Kind::List, "", 13, 20, 21, 77},
    {kAuxOnId, Kind::Button, "On", 35, 9, 22, 12},
    {kAuxOffId, Kind::Button, "Off", 35, 21, 22, 12},
    {kMenuOnId, Kind::Button, "On", 62, 9, 22, 12},
    {kMenuOffId, Kind::Button, "Off", 62, 21, 22, 12},
    {kConfigureId, Kind::IconButton, "Настроить", 90, 9, 22, 12},
    {-1, Kind::GroupBox, "Conf", 88, 0, 27, 35},
    {kAboutId, Kind::IconButton, "About", 59, 108, 28, 22},
    {kExtendedId, Kind::Button, ">", 116, 0, 7, 155},
    {kMinimizeId, Kind::Button, "<", 0, 4, 10, 30},
};

constexpr int kWidthUnits = 123;
constexpr int kHeightUnits = 155;
constexpr int kAuxItems = 7;

// Hot icon first, then the normal one, by the keys' ids.
struct IconPair {
    int id;
    int hot;
    int normal;
};
constexpr IconPair kIcons[] = {
    {kAboutId, 185, 185},    {kConfigureId, 189, 189}, {kExitId, 190, 190},
    {kUpId, 172, 171},       {kDownId, 174, 168},      {kLeftId, 175, 169},
    {kRightId, 173, 170},    {kLeftUpId, 184, 179},    {kLeftDownId, 183, 177},
    {kRightUpId, 182, 178},  {kRightDownId, 181, 180}, {kZoomTeleId, 153, 152},
    {kZoomWideId, 154, 155}, {kFocusFarId, 156, 157},  {kFocusNearId, 160, 161},
};

QWidget* MakeControl(const TemplateControl<Kind>& entry, QWidget* parent) {
    const QString caption = QString::fromUtf8(entry.caption);
    switch (entry.kind) {
        case Kind::IconButton:
            return new IconButton(caption, parent);
        case Kind::Button:
            return new QPushButton(caption, parent);
        case Kind::GroupBox:
        case Kind::CentredGroupBox: {
            auto* box = new QGroupBox(caption, parent);
            if (entry.kind == Kind::CentredGroupBox) {
                box->setAlignment(Qt::AlignHCenter);
            }
            return box;
        }
        case Kind::Label:
            return new QLabel(caption, parent);
        case Kind::Field: {
            auto* field = new QLineEdit(parent);
            field->setAlignment(Qt::AlignCenter);
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), field));
            field->setReadOnly(entry.id == kSpeedFieldId);
            return field;
        }
        case Kind::Slider: {
            auto* slider = new QSlider(Qt::Vertical, parent);
            // Position 0 at the top, as the speed has always read: top is fastest.
            slider->setRange(0, 100);
            slider->setInvertedAppearance(true);
            slider->setInvertedControls(true);
            slider->setTickPosition(QSlider::TicksBothSides);
            return slider;
        }
        case Kind::List: {
            auto* list = new QComboBox(parent);
            for (int item = 1; item <= kAuxItems; ++item) {
                list->addItem(QString::number(item));
            }
            return list;
        }
    }
    return nullptr;
}

}  // namespace

KeypadWindow::KeypadWindow(Station& station, SettingsStore& store, QWidget* parent)
    : TranslucentDialog(station.settings.Hue, parent),
      m_station(station),
      m_store(store),
      m_exchange(station.messages, this) {
    setWindowTitle(QStringLiteral("Talvero"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setWindowIcon(QIcon(QStringLiteral(":/icons/camera.svg")));
    setFont(DialogUnits::DialogFont());
    m_station.keypad.keypad_speed = kStartKeypadSpeed;

    BuildControls();
    BindControls();
    m_exchange.Load();
    PlaceAtSavedPosition();
    m_station.PointAtCurrentAddress();
    GiveIcons();
    m_station.AttachWindow([this] { m_exchange.Load(); });
}

KeypadWindow::~KeypadWindow() {
    m_station.DetachWindow();
}

void KeypadWindow::BuildControls() {
    {
        TemplateBuilder builder(*this, kWidthUnits, kHeightUnits);
        for (const TemplateControl<Kind>& entry : kTemplate) {
            builder.Place(MakeControl(entry, this), entry.id, builder.Geometry(entry));
        }
    }
    // A drop-down list's height in the template is that of its open list; closed it is one
    // line.
    auto* aux_list = ControlById<QComboBox>(kAuxListId);
    aux_list->resize(aux_list->width(), aux_list->sizeHint().height());

    auto* exit_button = ControlById<IconButton>(kExitId);
    exit_button->setDefault(true);
    connect(exit_button, &QPushButton::clicked, this, &KeypadWindow::OnExit);
    for (int id : {kExitId, kConfigureId, kAboutId}) {
        // These report a press like every icon button; their captions name no motion.
        connect(ControlById<IconButton>(id), &IconButton::pressReported, this,
                &KeypadWindow::OnMotionPressed);
    }
    for (int id : kMotionKeyIds) {
        auto* key = ControlById<IconButton>(id);
        connect(key, &IconButton::pressReported, this, &KeypadWindow::OnMotionPressed);
        connect(key, &IconButton::pressEnded, this, &KeypadWindow::OnMotionReleased);
    }
    connect(ControlById<QSlider>(kSpeedSliderId), &QSlider::valueChanged, this,
            &KeypadWindow::OnSpeedChanged);
    connect(ControlById<QLineEdit>(kDeviceNumberId), &QLineEdit::textEdited, this,
            &KeypadWindow::OnDeviceNumberEdited);
    connect(ControlById<QComboBox>(kAuxListId), &QComboBox::activated, this,
            &KeypadWindow::OnAuxListChanged);
    CommandSenders& senders = m_station.Commands();
    connect(ControlById<QPushButton>(kAuxOnId), &QPushButton::clicked, this,
            [&senders] { senders.SendAuxOn(); });
    connect(ControlById<QPushButton>(kAuxOffId), &QPushButton::clicked, this,
            [&senders] { senders.SendAuxOff(); });
    // The camera has one menu command; both buttons send it.
    for (int id : {kMenuOnId, kMenuOffId}) {
        connect(ControlById<QPushButton>(id), &QPushButton::clicked, this,
                [&senders] { senders.SendMenu(); });
    }
    connect(ControlById<IconButton>(kConfigureId), &QPushButton::clicked, this, [this] {
        m_station.BeginConfiguring();
        emit configureRequested();
        m_station.EndConfiguring();
    });
    connect(ControlById<QPushButton>(kExtendedId), &QPushButton::clicked, this,
            &KeypadWindow::extendedRequested);
    connect(ControlById<QPushButton>(kMinimizeId), &QPushButton::clicked, this,
            &QWidget::showMinimized);
}

void KeypadWindow::BindControls() {
    m_exchange.BindNumber(ControlById<QLineEdit>(kSpeedFieldId), m_station.keypad.keypad_speed);
    m_exchange.BindNumber(ControlById<QLineEdit>(kDeviceNumberId), m_device_number);
    m_exchange.BindSlider(ControlById<QSlider>(kSpeedSliderId), m_trackbar_position);
    m_exchange.BindListIndex(ControlById<QComboBox>(kAuxListId),
                             m_station.keypad.aux_selection_index);
}

void KeypadWindow::GiveIcons() {
    for (const IconPair& icons : kIcons) {
        auto* button = ControlById<IconButton>(icons.id);
        button->SetIcons(icons.hot, icons.normal);
        if (icons.id == kConfigureId || icons.id == kExitId) {
            button->SetFlatStyle(false);
        }
    }
}

void KeypadWindow::PlaceAtSavedPosition() {
    QPoint position(m_station.settings.Left, m_station.settings.Top);
    // A position left behind by a monitor that is gone would put the keypad out of reach; the
    // stored value is kept for when that monitor returns.
    if (QGuiApplication::screenAt(position) == nullptr && QGuiApplication::primaryScreen()) {
        position = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    }
    move(position);
}

void KeypadWindow::showEvent(QShowEvent* event) {
    TranslucentDialog::showEvent(event);
    if (!m_links_opened && !event->spontaneous()) {
        m_links_opened = true;
        // Opening the links can take a moment (a port reopened, sockets replaced); the window
        // shows first, and its message boxes, if any, have an owner on screen.
        QTimer::singleShot(0, this, [this] {
            m_station.OpenLinks();
            m_exchange.Load();
        });
    }
}

std::optional<QPoint> KeypadWindow::MainWindowPosition() const {
    return pos();
}

void KeypadWindow::OnMotionPressed(int code) {
    m_station.PressMotion(code);
    m_exchange.Load();
}

void KeypadWindow::OnMotionReleased() {
    m_exchange.Load();
    m_station.ReleaseMotion();
}

void KeypadWindow::OnSpeedChanged() {
    // With a field that holds no number the slider is not read, and the speed stays that of
    // the position read before.
    m_exchange.Save();
    m_station.keypad.keypad_speed = KeypadSpeedForPosition(m_trackbar_position);
    m_exchange.Load();
}

void KeypadWindow::OnDeviceNumberEdited() {
    m_exchange.Save();
    if (m_device_number < 1 || m_device_number > kHighestDeviceAddress) {
        m_station.messages.Show(Message::DeviceOutOfRange, {}, this);
        m_device_number = m_station.keypad.current_address;
    }
    // The network side is restarted whether the number was taken or not.
    m_station.SelectDevice(static_cast<std::uint8_t>(m_device_number));
    m_exchange.Load();
}

void KeypadWindow::OnAuxListChanged() {
    m_exchange.Save();
}

void KeypadWindow::OnExit() {
    m_store.SaveWindowPosition(*this);
    m_station.hue_to_save = CurrentAlpha();
    if (m_exchange.Save()) {
        accept();
    }
}

void KeypadWindow::reject() {
    m_station.hue_to_save = CurrentAlpha();
    TranslucentDialog::reject();
}
