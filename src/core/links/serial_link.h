#pragma once

#include <chrono>

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include "links/open_links.h"
#include "links/serial_line.h"
#include "links/serial_writer.h"
#include "links/transport.h"
#include "reception/frame_assembly.h"
#include "reception/frame_hand_over.h"
#include "reception/line_silence.h"
#include "settings/settings.h"
#include "timing/pause.h"

// SerialLine over a QSerialPort. "Written" means the bytes have left the port, not only Qt's
// buffer, so that RTS rises after the last bit.
class SerialPortLine final : public SerialLine {
public:
    explicit SerialPortLine(QSerialPort& port) : m_port(port) {}
    void SetRts(bool high) override;
    WriteStart StartWrite(const WireFrame& frame) override;
    bool WaitUntilWritten() override;

private:
    QSerialPort& m_port;
};

// The serial link: writes frames to the configured port and collects what arrives on it.
// Writing happens on a writer thread of its own (RTS order, drain and settle pause included), so
// a slow or stalled line never holds the window; a frame counts as taken once it is queued there.
// Where the platform gives the thread no descriptor to write to (see SerialWriterDescriptor),
// frames are written on the window's thread instead, and taken once they have left.
// Reading is event-driven on the window's thread; received bytes go to the assembly buffer and
// whole frames are handed over to the main window. When the device goes away (an adapter
// unplugged) the link looks for it again every second under the same name and reopens it, so a
// /dev/serial/by-id/ name survives the adapter coming back as another ttyUSB.
class SerialLink final : public QObject, public Transport, public SerialPortControl {
    Q_OBJECT

public:
    // How often a device that went away is looked for.
    static constexpr std::chrono::milliseconds kReopenInterval{1000};

    // How long closing the port waits for frames still queued (the stops sent before a dialog
    // closes the port among them) to leave.
    static constexpr std::chrono::milliseconds kCloseDrainBound{1000};
    // A frame that has not left the port after this long means the line has stalled (a peer
    // that stopped reading), not that frames came faster than it carries them.
    static constexpr std::chrono::milliseconds kStalledWrite{1000};
    // While a hand-over holds the reader (a message box is open), Qt would go on buffering
    // whatever the line sends, without limit. Past this many bytes the rest waits in the
    // driver's queue.
    static constexpr qint64 kReadBufferBytes = 4096;

    SerialLink(const Settings& settings, Pause& pause);
    // The port is closed as by CloseSerialPort.
    ~SerialLink() override;

    // Opens the port named by the settings at their bit rate, 8 data bits, no parity, one stop
    // bit, RTS cleared. A port that opened but refused its settings stays open until the next
    // CloseSerialPort, and the call returns false.
    bool OpenSerialPort() override;
    QString OpenFailure() const override { return m_open_failure; }
    // Closes the port once the frames queued have left (at most kCloseDrainBound); reading stops
    // at once, and a device that went away is no longer looked for. Frames that could not leave
    // are reported by FramesUnsent. The assembly buffer keeps its bytes.
    void CloseSerialPort() override;
    // Received bytes are collected and handed over from now on, until the port is closed.
    void StartSerialReader() override;
    // Queues the message for the writer; refused when the port is not open or the queue is
    // full. Each message queued is told delivered once it has left the port, or failed or dropped
    // (message_queue.h); a message the port closed on is told failed. When the frame being written
    // has been stuck for kStalledWrite, LineStalled is raised, once until the queue drains. While
    // the device is away the write fails, and the first such write since the device went away
    // raises WriteWhileAway.
    SendResult Send(const OutgoingMessage& message) override;
    TransportKind Kind() const override { return TransportKind::Serial; }
    // The line has one name, whatever the endpoint.
    QString NameFor(const Endpoint&) const override { return Name(); }
    QString Name() const;

    // Where whole frames are handed over; none means they wait, and the buffer stops at 255.
    void SetHandOver(FrameHandOver* hand_over) { m_hand_over = hand_over; }
    AssemblyBuffer& Buffer() { return m_buffer; }
    bool IsOpen() const override { return m_port.isOpen(); }
    // The device went away and is being looked for.
    bool IsAway() const { return m_away; }
    // Attempts to reopen since the device went away, to show that waiting does not spin.
    int ReopenAttempts() const { return m_reopen_attempts; }
    // Whether no frame is being written or waits to be: the line is the next speaker's.
    bool LineIdle() const {
        return m_writer.QueuedFrames() == 0 &&
               m_writer.CurrentWriteTime() == std::chrono::steady_clock::duration::zero();
    }
    // Bytes the port has read from the line and the link has not taken yet.
    qint64 BytesWaiting() const { return m_port.bytesAvailable(); }
    // How often a device that went away is looked for; kReopenInterval unless changed here.
    void SetReopenInterval(std::chrono::milliseconds interval) {
        m_reopen_timer.setInterval(interval);
    }

    // "ComDevice" when set; otherwise the numbered port: COM<n> on Windows, /dev/ttyS<n-1>
    // elsewhere.
    static QString PortNameFor(const Settings& settings);

signals:
    // The open device went away (an adapter unplugged); the port has been closed and the link
    // looks for the device from now on.
    void DeviceLost(const QString& device);
    // The device that went away is open again, and reading goes on if it was on.
    void DeviceBack(const QString& device);
    // A frame was to be written while the device is away: once until it is back.
    void WriteWhileAway();
    // The line stopped taking frames: the writer's queue is full. Once until it drains.
    void LineStalled();

private slots:
    void SerialReader();
    void OnPortError(QSerialPort::SerialPortError error);
    void TryToReopen();

private:
    void StopLookingForDevice();
    // Closes the port, with or without waiting for the queued frames to leave.
    void ClosePort(bool drain);
    void OnMessageTold(const OutgoingMessage& message, const Delivery& delivery);
    // Why a message finds the port shut: the device away, or the port closed.
    QString PortClosedReason() const;

    const Settings& m_settings;
    Pause& m_pause;
    QSerialPort m_port;
    SerialPortLine m_line{m_port};
    std::chrono::milliseconds m_settle_pause{30};
    bool m_reading = false;
    bool m_away = false;
    bool m_read_when_back = false;
    bool m_told_write_while_away = false;
    int m_reopen_attempts = 0;
    QTimer m_reopen_timer;
    AssemblyBuffer m_buffer;
    LineSilence m_silence;
    FrameHandOver* m_hand_over = nullptr;
    bool m_told_stalled = false;
    QString m_open_failure;
    // Last: its thread ends before anything it reports to is gone.
    SerialWriter m_writer{[this](const OutgoingMessage& message, const Delivery& delivery) {
        // On the writer's thread: the answer is handled on the link's own.
        QMetaObject::invokeMethod(
            this, [this, message, delivery] { OnMessageTold(message, delivery); },
            Qt::QueuedConnection);
    }};
};
