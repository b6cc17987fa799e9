#include "keypad/keypad_window.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>

#include "keypad/keypad_ids.h"
#include "keypad/tally_colours.h"
#include "keypad/tally_strip.h"
#include "position/position_text.h"
#include "station.h"
#include "widgets/dialog_units.h"
#include "widgets/icon_button.h"
#include "widgets/template_builder.h"

namespace {

using namespace keypad_ids;
using K = ControlKind;

// The keypad's template: every control at its place and size, in tab order.
constexpr TemplateControl kTemplate[] = {
    {kExit, K::IconButton, "Выход", 90, 21, 22, 12},
    {kUp, K::IconButton, "Up", 59, 88, 28, 22},
    {kDown, K::IconButton, "Down", 59, 129, 28, 22},
    {kRight, K::IconButton, "Right", 85, 108, 28, 22},
    {kLeft, K::IconButton, "Left", 32, 108, 28, 22},
    {-1, K::GroupBox, "PTZ", 0, 37, 115, 118},
    {kRightUp, K::IconButton, "RightUp", 85, 88, 28, 22},
    {kLeftUp, K::IconButton, "LeftUp", 32, 88, 28, 22},
    {kRightDown, K::IconButton, "RightDown", 85, 129, 28, 22},
    {kLeftDown, K::IconButton, "LeftDown", 32, 129, 28, 22},
    {kSpeedSlider, K::SpeedSlider, "", 3, 106, 24, 46},
    {-1, K::GroupBox, "", 0, 84, 31, 69},
    {-1, K::Label, "Speed", 5, 90, 21, 8},
    {kSpeedField, K::ReadOnlyNumberField, "", 3, 98, 24, 12},
    {kZoomTele, K::IconButton, "ZoomTele", 35, 53, 33, 14},
    {kZoomWide, K::IconButton, "ZoomWide", 35, 67, 33, 14},
    {kFocusFar, K::IconButton, "FocusFar", 76, 52, 15, 29},
    {kFocusNear, K::IconButton, "FocusNear", 93, 52, 15, 29},
    {-1, K::CentredGroupBox, "ZOOM", 33, 44, 37, 39},
    {-1, K::CentredGroupBox, "FOCUS", 74, 44, 37, 39},
    {-1, K::GroupBox, "", 0, 44, 31, 39},
    {-1, K::Label, "Number", 4, 50, 26, 8},
    {-1, K::Label, "device", 3, 57, 22, 8},
    {kDeviceNumber, K::NumberField, "", 2, 65, 24, 14},
    {-1, K::GroupBox, "AUX", 11, 0, 47, 35},
    {-1, K::GroupBox, "Menu", 60, 0, 26, 35},
    {kAuxList, K::List, "", 13, 20, 21, 77},
    {kAuxOn, K::Button, "On", 35, 9, 22, 12},
    {kAuxOff, K::Button, "Off", 35, 21, 22, 12},
    {kMenuOn, K::Button, "On", 62, 9, 22, 12},
    {kMenuOff, K::Button, "Off", 62, 21, 22, 12},
    {kConfigure, K::IconButton, "Настроить", 90, 9, 22, 12},
    {-1, K::GroupBox, "Conf", 88, 0, 27, 35},
    {kAbout, K::IconButton, "About", 59, 108, 28, 22},
    {kExtended, K::Button, ">", 116, 0, 7, 164},
    {kMinimize, K::Button, "<", 0, 4, 10, 30},
    {kPosition, K::Label, "", 3, 155, 111, 8},
};

// The mark that a remote client drives a camera: an amber dot laid over the top end of the ">"
// strip, where the strip shows nothing. It is a child of its own, raised above the controls,
// because the keypad's own painting lies under them; clicks go through it to the strip.
class RemoteDrivingMark final : public QWidget {
public:
    explicit RemoteDrivingMark(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF0, 0xA0, 0x00));
        painter.drawEllipse(rect());
    }
};

constexpr int kWidthUnits = 123;
constexpr int kHeightUnits = 164;
// The tally strip: below the template, across the keys' width, the window growing to hold it.
constexpr int kStripHeightUnits = 11;
constexpr int kStripWidthUnits = 115;
// At most this many cameras in the strip: the cameras with rows, else the first ones.
constexpr int kStripCameras = 8;
constexpr int kAuxItems = 7;
constexpr std::chrono::milliseconds kLatestLinkOpening{300};

// Hot icon first, then the normal one, by the keys' ids.
struct IconPair {
    int id;
    int hot;
    int normal;
};
constexpr IconPair kIcons[] = {
    {kAbout, 185, 185},    {kConfigure, 189, 189}, {kExit, 190, 190},      {kUp, 172, 171},
    {kDown, 174, 168},     {kLeft, 175, 169},      {kRight, 173, 170},     {kLeftUp, 184, 179},
    {kLeftDown, 183, 177}, {kRightUp, 182, 178},   {kRightDown, 181, 180}, {kZoomTele, 153, 152},
    {kZoomWide, 154, 155}, {kFocusFar, 156, 157},  {kFocusNear, 160, 161},
};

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
    m_remote_mark = new RemoteDrivingMark(this);
    m_tally_strip = new TallyStrip(this);
    m_tally_strip->hide();
    BindControls();
    m_exchange.Load();
    PlaceAtSavedPosition();
    GiveIcons();
    // The device can change from elsewhere (a hotkey, a gamepad button).
    m_station.AttachWindow([this] { ShowCurrentDevice(); });
}

void KeypadWindow::ShowCurrentDevice() {
    m_device_number = m_station.keypad.current_address;
    m_exchange.Load();
    ShowWhetherCameraAnswers();
    FindControl<QLabel>(*this, kPosition)->setText(PositionLine(m_station.CurrentPosition()));
    ShowTally();
}

void KeypadWindow::ShowTally() {
    const CameraTallies& tallies = m_station.Tallies();
    std::vector<TallyStrip::Cell> cells;
    for (const int camera : tallies.Cameras()) {
        const bool has_row = m_station.settings.CameraRows.contains(camera);
        if (has_row || m_station.settings.CameraRows.empty()) {
            cells.push_back({camera, tallies.Of(camera)});
        }
        if (static_cast<int>(cells.size()) == kStripCameras) {
            break;
        }
    }
    const bool heard = std::any_of(cells.begin(), cells.end(), [](const TallyStrip::Cell& cell) {
        return cell.tally != Tally::None;
    });
    const bool in_use =
        m_station.TallySettingsInUse().protocol != TallySettings::Protocol::Off || heard;
    if (in_use && m_tally_strip->isHidden()) {
        const DialogUnits units(font());
        setFixedHeight(units.ToPixelsY(kHeightUnits + kStripHeightUnits));
        m_tally_strip->setGeometry(
            units.ToPixels(3, kHeightUnits, kStripWidthUnits, kStripHeightUnits - 1));
        m_tally_strip->show();
    }
    m_tally_strip->Show(std::move(cells), m_station.keypad.current_address);
    ShowWhetherCameraAnswers();
}

KeypadWindow::~KeypadWindow() {
    m_station.DetachWindow();
}

void KeypadWindow::BuildControls() {
    {
        TemplateBuilder builder(*this, kWidthUnits, kHeightUnits);
        for (const TemplateControl& entry : kTemplate) {
            builder.Build(entry);
        }
    }
    auto* aux_list = FindControl<QComboBox>(*this, kAuxList);
    for (int item = 1; item <= kAuxItems; ++item) {
        aux_list->addItem(QString::number(item));
    }

    auto* exit_button = FindControl<IconButton>(*this, kExit);
    exit_button->setDefault(true);
    connect(exit_button, &QPushButton::clicked, this, &KeypadWindow::OnExit);
    // Exit, Configure and About are icon buttons too, but they hold no motion: nothing of theirs
    // reaches a camera.
    for (const MotionKey& entry : kMotionKeys) {
        auto* key = FindControl<IconButton>(*this, entry.id);
        key->SetMotion(entry.motion);
        connect(key, &IconButton::PressReported, this,
                [this, motion = entry.motion] { OnMotionPressed(motion); });
        connect(key, &IconButton::PressEnded, this, &KeypadWindow::OnMotionReleased);
        connect(key, &IconButton::TapReported, this, [this, motion = entry.motion] {
            m_station.Tap(motion);
            m_exchange.Load();
        });
    }
    connect(FindControl<QSlider>(*this, kSpeedSlider), &QSlider::valueChanged, this,
            &KeypadWindow::OnSpeedChanged);
    connect(FindControl<QLineEdit>(*this, kDeviceNumber), &QLineEdit::textEdited, this,
            &KeypadWindow::OnDeviceNumberEdited);
    connect(FindControl<QComboBox>(*this, kAuxList), &QComboBox::activated, this,
            &KeypadWindow::OnAuxListChanged);
    CommandSenders& senders = m_station.Commands();
    connect(FindControl<QPushButton>(*this, kAuxOn), &QPushButton::clicked, this,
            [&senders] { senders.SendAuxOn(); });
    connect(FindControl<QPushButton>(*this, kAuxOff), &QPushButton::clicked, this,
            [&senders] { senders.SendAuxOff(); });
    // The camera has one menu command; both buttons send it.
    for (int id : {kMenuOn, kMenuOff}) {
        connect(FindControl<QPushButton>(*this, id), &QPushButton::clicked, this,
                [&senders] { senders.SendMenu(); });
    }
    connect(FindControl<IconButton>(*this, kConfigure), &QPushButton::clicked, this, [this] {
        m_station.BeginConfiguring();
        emit ConfigureRequested();
        m_station.EndConfiguring();
    });
    connect(FindControl<QPushButton>(*this, kExtended), &QPushButton::clicked, this,
            &KeypadWindow::ExtendedRequested);
    connect(FindControl<QPushButton>(*this, kMinimize), &QPushButton::clicked, this,
            &QWidget::showMinimized);
}

void KeypadWindow::BindControls() {
    m_exchange.BindNumber(FindControl<QLineEdit>(*this, kSpeedField),
                          m_station.keypad.keypad_speed);
    m_exchange.BindNumber(FindControl<QLineEdit>(*this, kDeviceNumber), m_device_number);
    m_exchange.BindSlider(FindControl<QSlider>(*this, kSpeedSlider), m_trackbar_position);
    m_exchange.BindListIndex(FindControl<QComboBox>(*this, kAuxList),
                             m_station.keypad.aux_selection_index);
}

void KeypadWindow::GiveIcons() {
    for (const IconPair& icons : kIcons) {
        auto* button = FindControl<IconButton>(*this, icons.id);
        button->SetIcons(icons.hot, icons.normal);
        if (icons.id == kConfigure || icons.id == kExit) {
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
        // Should no paint come (a window that starts covered), the links open all the same.
        QTimer::singleShot(kLatestLinkOpening, this, &KeypadWindow::OpenLinksOnce);
    }
}

void KeypadWindow::ShowRemoteDriving(bool driving) {
    setToolTip(driving ? QStringLiteral("A remote client is driving a camera") : QString());
    m_remote_mark->setGeometry(width() - 9, 3, 6, 6);
    m_remote_mark->raise();
    m_remote_mark->setVisible(driving);
}

bool KeypadWindow::ShowsRemoteDriving() const {
    return !m_remote_mark->isHidden();
}

void KeypadWindow::paintEvent(QPaintEvent* event) {
    TranslucentDialog::paintEvent(event);
    // Opening the links takes a moment (a port reopened after a pause, sockets replaced after
    // two): the keypad is painted first, and its message boxes, if any, have an owner on screen.
    if (!m_links_opened) {
        QTimer::singleShot(0, this, &KeypadWindow::OpenLinksOnce);
    }
}

void KeypadWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Traffic monitor…"), this, &KeypadWindow::MonitorRequested);
    menu.addAction(QStringLiteral("Keyboard and gamepad…"), this, &KeypadWindow::HelpRequested);
    menu.addAction(QStringLiteral("Remote control…"), this, &KeypadWindow::RemoteRequested);
    menu.addAction(QStringLiteral("Cameras…"), this, &KeypadWindow::OpenCameras);
    menu.exec(event->globalPos());
}

void KeypadWindow::OpenCameras() {
    // As for the configuration: a new network row may need the send socket the network link
    // opens only when some camera is reached that way.
    m_station.BeginConfiguring();
    emit CamerasRequested();
    m_station.EndConfiguring();
}

void KeypadWindow::OpenLinksOnce() {
    if (m_links_opened) {
        return;
    }
    m_links_opened = true;
    m_station.OpenLinks();
    m_exchange.Load();
    emit LinksOpened();
}

std::optional<QPoint> KeypadWindow::MainWindowPosition() const {
    return pos();
}

void KeypadWindow::OnMotionPressed(Motion motion) {
    m_station.Move(motion);
    m_exchange.Load();
}

void KeypadWindow::OnMotionReleased() {
    // The stop is the frame that must never wait: it goes before the controls are refreshed.
    m_station.Stop();
    m_exchange.Load();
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
    m_station.SelectDevice(static_cast<std::uint8_t>(m_device_number));
    m_exchange.Load();
    ShowWhetherCameraAnswers();
}

void KeypadWindow::ShowWhetherCameraAnswers() {
    // Marked on the device field itself, where the operator looks to pick a camera: a box per
    // press would stand in the way of the stop.
    auto* field = FindControl<QLineEdit>(*this, kDeviceNumber);
    const int camera = m_station.keypad.current_address;
    const QString notice = m_device_notice ? m_device_notice(camera) : QString();
    const bool silent = m_station.CameraIsSilent(camera);
    // The site's word on the camera, or a camera that does not answer, is the more urgent news;
    // otherwise the field shows whether the camera is on air or cued.
    const Tally tally = m_station.TallyOf(camera);
    if (!notice.isEmpty() || silent) {
        field->setStyleSheet(QStringLiteral("QLineEdit { background: #f4b6b6; }"));
        field->setToolTip(!notice.isEmpty()
                              ? notice
                              : MessageText(Message::CameraNotAnswering, QString::number(camera)));
    } else if (tally != Tally::None) {
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; }")
                                 .arg(TallyColour(tally).name()));
        field->setToolTip(
            QStringLiteral("Camera %1 is on %2").arg(camera).arg(QLatin1String(TallyName(tally))));
    } else {
        field->setStyleSheet(QString());
        field->setToolTip(QString());
    }
}

void KeypadWindow::SetDeviceNotice(std::function<QString(int camera)> notice) {
    m_device_notice = std::move(notice);
    ShowWhetherCameraAnswers();
}

void KeypadWindow::OnAuxListChanged() {
    m_exchange.Save();
}

void KeypadWindow::OnExit() {
    m_store.SaveWindowPosition(*this);
    m_station.hue_to_save = SettledAlpha();
    if (m_exchange.Save()) {
        accept();
    }
}

void KeypadWindow::reject() {
    m_station.hue_to_save = SettledAlpha();
    TranslucentDialog::reject();
}
