#include "station.h"

#include <utility>

#include "links/serial_write.h"
#include "protocol/frame_format.h"
#include "wire/wire_log.h"

Station::Station(OperatorMessages& messages, Pause& pause)
    : messages(messages),
      m_pause(pause),
      m_incoming(
          settings, m_serial.Buffer(), m_network.Buffer(), m_router,
          [this] {
              if (m_refresh_window) {
                  m_refresh_window();
              }
          },
          [this](const WireFrame& frame, ReceivedOn link) { ReportReceived(frame, link); }) {
    m_wire.Watch(
        [this](const WireEvent& event) { LogWireEvent(event, settings.PelcoPAddressBase); });
    QObject::connect(&m_serial, &SerialLink::DeviceLost, &m_serial, [this](const QString& device) {
        NoteSerialDevice(Message::SerialDeviceLost, device);
        this->messages.Show(Message::SerialDeviceLost, device);
    });
    QObject::connect(&m_serial, &SerialLink::DeviceBack, &m_serial, [this](const QString& device) {
        NoteSerialDevice(Message::SerialDeviceBack, device);
    });
    // Told once the frame's own handling is over, so that the box does not open in the middle
    // of a press and the refused frame reaches the monitor before anything sent meanwhile.
    QObject::connect(
        &m_serial, &SerialLink::WriteWhileAway, &m_serial,
        [this] { this->messages.Show(Message::PortCannotOpen); }, Qt::QueuedConnection);
}

void Station::ReportReceived(const WireFrame& frame, ReceivedOn link) {
    WireEvent received;
    received.time = std::chrono::system_clock::now();
    received.direction = WireDirection::Received;
    received.link = link == ReceivedOn::Serial ? m_serial.LinkName() : m_network.SenderName();
    received.frame = frame;
    m_wire.Report(received);
}

void Station::NoteSerialDevice(Message note, const QString& device) {
    WireEvent event;
    event.time = std::chrono::system_clock::now();
    event.direction = WireDirection::Note;
    event.link = SerialLinkName(device);
    event.note = MessageText(note, device);
    m_wire.Report(event);
}

void Station::OpenLinks(LinkUse use) {
    ::OpenLinks(settings, m_serial, m_network, m_pause, messages, use);
}

void Station::PointAtCurrentAddress() {
    m_router.PointAt(keypad.current_address);
}

void Station::SelectDevice(std::uint8_t address) {
    keypad.current_address = address;
    PointAtCurrentAddress();
    m_network.RestartNetwork();
}

void Station::SelectNextDevice(int step) {
    if (CameraIsMoving()) {
        Stop();
    }
    const int span = kHighestDeviceAddress;
    const int next = ((keypad.current_address - 1 + step) % span + span) % span + 1;
    SelectDevice(static_cast<std::uint8_t>(next));
    if (m_refresh_window) {
        m_refresh_window();
    }
}

void Station::ApplySavedSettings() {
    m_router.BuildAddressTable();
}

void Station::BeginConfiguring() {
    m_serial.CloseSerialPort();
}

void Station::EndConfiguring() {
    PointAtCurrentAddress();
    OpenLinks();
}

bool Station::ResetCamera() {
    if (!SerialIsTheOnlyLink(settings) || m_serial.IsOpen()) {
        m_senders.SendReset();
        return true;
    }
    // Configuring closed the port; the reset frame would otherwise be dropped without a word.
    if (!m_serial.OpenSerialPort()) {
        m_serial.CloseSerialPort();
        return false;
    }
    m_senders.SendReset();
    m_serial.CloseSerialPort();
    return true;
}

void Station::PressMotion(int motion_code) {
    m_motion.MotionPressed(motion_code);
}

void Station::ReleaseMotion() {
    Stop();
}

void Station::Move(Motion motion) {
    m_motion.SendMotion(motion);
}

void Station::Stop() {
    m_motion.SendStop();
    m_driving = false;
}

void Station::SendDrive(const Drive& drive) {
    // Whatever the keypad sent last is overridden, so its next press is sent again.
    keypad.last_motion = 0;
    m_driving = !drive.IsStop();
    DispatchFrame(BuildDriveFrame(keypad.current_address, drive));
}

bool Station::CameraIsMoving() const {
    return keypad.last_motion != 0 || m_driving;
}

std::chrono::microseconds Station::FrameInterval() const {
    if (SerialIsTheOnlyLink(settings)) {
        return FrameTimeOnLine(settings.BaudRate, ShapeOf(FormatOf(settings).protocol).size);
    }
    return std::chrono::microseconds::zero();
}

void Station::DispatchFrame(const CommandFrame& frame) {
    m_router.DispatchFrame(frame);
}

void Station::AttachWindow(std::function<void()> refresh_window) {
    m_refresh_window = std::move(refresh_window);
    AttachHandOver(&m_incoming);
}

void Station::DetachWindow() {
    AttachHandOver(nullptr);
    m_refresh_window = nullptr;
}

void Station::AttachHandOver(FrameHandOver* hand_over) {
    m_serial.SetHandOver(hand_over);
    m_network.SetHandOver(hand_over);
}

void Station::WatchReceivedFrames(std::function<void(const WireFrame&)> watcher) {
    m_wire.Watch([watcher = std::move(watcher)](const WireEvent& event) {
        if (event.direction == WireDirection::Received) {
            watcher(event.frame);
        }
    });
}
