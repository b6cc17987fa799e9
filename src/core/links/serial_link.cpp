#include "links/serial_link.h"

#include <span>

#include "links/platform_serial.h"
#include "links/serial_write.h"
#include "log_categories.h"
#include "protocol/frame_format.h"
#include "wire/wire_event.h"

namespace {

// A write that has not left the port after this long is given up on, so that a stuck adapter
// cannot freeze the keypad. Seven bytes take 30 ms at 2400 bit/s.
constexpr int kWriteTimeoutMs = 3000;

}  // namespace

void SerialPortLine::SetRts(bool high) {
    if (m_port.isOpen() && !m_port.setRequestToSend(high)) {
        m_port.clearError();
    }
}

SerialLine::WriteStart SerialPortLine::StartWrite(const WireFrame& frame) {
    if (!m_port.isOpen()) {
        return WriteStart::Failed;
    }
    const qint64 queued =
        m_port.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    return queued == qint64(frame.size()) ? WriteStart::Pending : WriteStart::Failed;
}

bool SerialPortLine::WaitUntilWritten() {
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(kWriteTimeoutMs)) {
            return false;
        }
    }
    return DrainToLine(m_port);
}

SerialLink::~SerialLink() {
    ClosePort(true);
}

SerialLink::SerialLink(const Settings& settings, Pause& pause)
    : m_settings(settings), m_pause(pause) {
    m_port.setReadBufferSize(kReadBufferBytes);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::SerialReader);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::OnPortError);
    m_reopen_timer.setInterval(kReopenInterval);
    connect(&m_reopen_timer, &QTimer::timeout, this, &SerialLink::TryToReopen);
}

QString SerialLink::PortNameFor(const Settings& settings) {
    if (!settings.ComDevice.isEmpty()) {
        return settings.ComDevice;
    }
    // Widened first: a hand-edited port number may be any 32-bit value.
    const qint64 number = settings.ComPort;
    return NumberedSerialPortName(number);
}

bool SerialLink::OpenSerialPort() {
    StopLookingForDevice();
    m_settle_pause = SettlePauseFor(m_settings.BaudRate);
    m_silence = LineSilence(m_settings.BaudRate);
    m_port.setPortName(PortNameFor(m_settings));
    m_open_failure.clear();
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_open_failure = m_port.errorString();
        qCWarning(LinkLogCategory, "Cannot open %s: %s", qUtf8Printable(m_port.portName()),
                  qUtf8Printable(m_port.errorString()));
        return false;
    }
    if (!m_port.setBaudRate(m_settings.BaudRate) || !m_port.setDataBits(QSerialPort::Data8) ||
        !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop)) {
        m_open_failure = m_port.errorString();
        qCWarning(LinkLogCategory, "Cannot set %s to %d bit/s, 8N1: %s",
                  qUtf8Printable(m_port.portName()), m_settings.BaudRate,
                  qUtf8Printable(m_port.errorString()));
        return false;
    }
    qCInfo(LinkLogCategory, "Opened %s at %d bit/s", qUtf8Printable(m_port.portName()),
           m_settings.BaudRate);
    // RTS stays low from here until the first write has ended.
    m_line.SetRts(false);
    if (const std::optional<int> descriptor = SerialWriterDescriptor(m_port)) {
        m_writer.Attach(*descriptor, m_settle_pause);
    }
    m_told_stalled = false;
    return true;
}

void SerialLink::CloseSerialPort() {
    ClosePort(true);
}

void SerialLink::ClosePort(bool drain) {
    StopLookingForDevice();
    m_reading = false;
    if (drain) {
        m_writer.WaitUntilIdle(kCloseDrainBound);
    }
    // The writer lets go of the descriptor before the port closes it.
    const std::vector<OutgoingMessage> unsent = m_writer.Detach();
    if (m_port.isOpen()) {
        m_port.close();
        qCInfo(LinkLogCategory, "Closed %s with %zu frame(s) unsent",
               qUtf8Printable(m_port.portName()), unsent.size());
    }
    for (const OutgoingMessage& message : unsent) {
        ReportDelivery(message, {Delivery::Fate::Failed, QStringLiteral("the port closed")});
    }
}

void SerialLink::StartSerialReader() {
    m_reading = m_port.isOpen();
}

Transport::SendResult SerialLink::Send(const OutgoingMessage& message) {
    if (m_away && !m_told_write_while_away) {
        m_told_write_while_away = true;
        emit WriteWhileAway();
    }
    const WireFrame* const frame = message.Frame();
    if (frame == nullptr) {
        return {Taken::Refused, QStringLiteral("a serial line carries frames only")};
    }
    if (!SerialWriterDescriptor(m_port)) {
        // No writer thread on this platform: the frame is written here, waiting.
        if (WriteFrameWithRts(m_line, *frame, m_settle_pause, m_pause)) {
            return {Taken::Written, {}};
        }
        return {Taken::Refused, m_port.isOpen() ? m_port.errorString() : PortClosedReason()};
    }
    if (!m_port.isOpen()) {
        return {Taken::Refused, PortClosedReason()};
    }
    const bool queued = m_writer.Enqueue(message);
    if (!m_told_stalled && m_writer.CurrentWriteTime() >= kStalledWrite) {
        m_told_stalled = true;
        emit LineStalled();
    }
    if (!queued) {
        return {Taken::Refused, QStringLiteral("the line's queue is full")};
    }
    return {Taken::Queued, {}};
}

QString SerialLink::PortClosedReason() const {
    return m_away ? QStringLiteral("the device is away") : QStringLiteral("the port is closed");
}

void SerialLink::OnMessageTold(const OutgoingMessage& message, const Delivery& delivery) {
    ReportDelivery(message, delivery);
    if (m_writer.QueuedFrames() == 0) {
        m_told_stalled = false;
    }
}

QString SerialLink::Name() const {
    return SerialLinkName(PortNameFor(m_settings));
}

void SerialLink::SerialReader() {
    // A hand-over can run a nested event loop (a message box). Bytes that arrive meanwhile raise
    // no new signal, so everything waiting is taken before the reader returns.
    while (m_reading && m_port.bytesAvailable() > 0) {
        const QByteArray received = m_port.readAll();
        if (m_silence.EndedFrame(std::chrono::steady_clock::now())) {
            DropPartialFrame(m_buffer, SerialLineProtocols(m_settings));
        }
        AssembleSerialBytes(m_buffer,
                            std::span(reinterpret_cast<const std::uint8_t*>(received.data()),
                                      static_cast<std::size_t>(received.size())),
                            m_hand_over, SerialLineProtocols(m_settings));
    }
}

void SerialLink::OnPortError(QSerialPort::SerialPortError error) {
    // The device went away (an adapter unplugged, the far end of a pseudo-terminal closed).
    // Qt reports that as a resource error or, when the line reads as ended, as a read error it
    // repeats for as long as the port stays open. Either way the port is closed here and the
    // device looked for until it is back; writes meanwhile fail at once.
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) &&
        m_port.isOpen()) {
        qCWarning(LinkLogCategory, "Lost %s: %s; looking for it every %lld ms",
                  qUtf8Printable(m_port.portName()), qUtf8Printable(m_port.errorString()),
                  static_cast<long long>(m_reopen_timer.interval()));
        const bool was_reading = m_reading;
        // Nothing queued can leave a device that is gone.
        ClosePort(false);
        m_away = true;
        m_read_when_back = was_reading;
        m_told_write_while_away = false;
        m_reopen_attempts = 0;
        m_reopen_timer.start();
        emit DeviceLost(PortNameFor(m_settings));
    }
}

void SerialLink::TryToReopen() {
    ++m_reopen_attempts;
    const QString device = PortNameFor(m_settings);
    // Opening a missing device costs a lock file and an error; a look at the name is enough.
    if (!SerialDeviceIsThere(device)) {
        return;
    }
    const bool read = m_read_when_back;
    if (!OpenSerialPort()) {
        // Back but not usable yet (still settling, or taken by another program): next time.
        qCInfo(LinkLogCategory, "%s is back but cannot be opened yet", qUtf8Printable(device));
        ClosePort(false);
        m_away = true;
        m_read_when_back = read;
        m_reopen_timer.start();
        return;
    }
    if (read) {
        StartSerialReader();
    }
    qCInfo(LinkLogCategory, "Reopened %s after %d look(s)", qUtf8Printable(device),
           m_reopen_attempts);
    emit DeviceBack(device);
}

void SerialLink::StopLookingForDevice() {
    m_reopen_timer.stop();
    m_away = false;
    m_read_when_back = false;
}
