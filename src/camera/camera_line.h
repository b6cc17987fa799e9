#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include "camera_misbehaviour.h"
#include "reception/line_silence.h"

class CameraBus;
class PseudoTerminal;
class QSerialPort;
class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// Where the cameras hear their commands: a pseudo-terminal of their own (for a keypad on this
// machine), a real serial port, UDP datagrams or TCP connections (for a controller on another
// host). Everything heard goes to the bus.
class CameraLine final : public QObject {
    Q_OBJECT

public:
    // A pseudo-terminal pair; the keypad opens the device that link names.
    static std::unique_ptr<CameraLine> OpenPty(const QString& link, CameraBus& bus);
    static std::unique_ptr<CameraLine> OpenSerial(const QString& device, int baud_rate,
                                                  CameraBus& bus);
    static std::unique_ptr<CameraLine> ListenUdp(const QHostAddress& address, quint16 port,
                                                 CameraBus& bus);
    // Every connection's bytes are one stream to the bus; answers go back on the connection that
    // sent the bytes answered.
    static std::unique_ptr<CameraLine> ListenTcp(const QHostAddress& address, quint16 port,
                                                 CameraBus& bus);
    ~CameraLine() override;

    // Empty when the line is open, else why not.
    const QString& Error() const { return m_error; }
    // What the line is, for the operator: "/dev/pts/4", "UDP 127.0.0.1:6000", "TCP 0.0.0.0:5678".
    const QString& Description() const { return m_description; }
    // The device a keypad opens to reach a pseudo-terminal line; empty for the others.
    QString DevicePath() const;
    // The UDP port the line listens on; 0 for the others.
    quint16 Port() const;
    // Answers as the misbehaviour says: late, or from another UDP port.
    void SetMisbehaviour(const CameraMisbehaviour& kinds);

    // A network cut and mended, as a test plays it: while unreachable, datagrams are lost both
    // ways, and a TCP camera closes its connections and stops listening (a camera that reboots);
    // reachable again, it listens where it did.
    void SetReachable(bool reachable);

    // How late a camera told to be late answers: past the keypad's answer time.
    static constexpr int kLateAnswerMs = 1500;

private:
    explicit CameraLine(CameraBus& bus);
    void ReadPty();
    void ReadSerial();
    void ReadDatagrams();
    void AcceptConnections();
    void ReadConnection(QTcpSocket* connection);
    // Sends what the cameras say back to whoever spoke to them last.
    void Answer(const QByteArray& bytes);
    void SendAnswer(const QByteArray& bytes, const QHostAddress& to, quint16 port,
                    const QPointer<QTcpSocket>& connection);
    void WriteToPty(const QByteArray& bytes);

    // Bytes heard on a serial line or a pty, after the silence that ends a frame, if it came.
    void Heard(std::span<const std::uint8_t> bytes);

    CameraBus& m_bus;
    QString m_error;
    QString m_description;
    std::unique_ptr<PseudoTerminal> m_pty;
    std::unique_ptr<QSocketNotifier> m_pty_notifier;
    std::unique_ptr<QSerialPort> m_serial;
    LineSilence m_silence;
    std::unique_ptr<QUdpSocket> m_udp;
    // The socket a camera told to answer from another port answers from.
    std::unique_ptr<QUdpSocket> m_answer_udp;
    bool m_late = false;
    bool m_reachable = true;
    QHostAddress m_tcp_address;
    quint16 m_tcp_port = 0;
    QHostAddress m_last_sender;
    quint16 m_last_sender_port = 0;
    std::unique_ptr<QTcpServer> m_tcp;
    // The connection that spoke last; gone when it closed.
    QPointer<QTcpSocket> m_last_connection;
};
