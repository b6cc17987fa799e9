#pragma once

#include <functional>
#include <memory>
#include <span>

#include <QObject>
#include <QUdpSocket>

#include "links/network_control.h"
#include "links/transport.h"
#include "reception/frame_assembly.h"
#include "reception/frame_hand_over.h"
#include "settings/settings.h"

// The network link: each frame goes out as one UDP datagram (7 bytes of Pelco-D, 8 of Pelco-P) to
// its message's endpoint, and datagrams arriving on the IP port of every local address are
// collected and handed over to the main window. What comes back to the send socket (cameras that
// answer, VISCA, answer to the port a message came from) is handed to the heard sink.
class NetworkLink final : public QObject, public Transport, public NetworkControl {
    Q_OBJECT

public:
    explicit NetworkLink(const Settings& settings);
    ~NetworkLink() override;

    // Replaces the send socket and then the receive socket, and reports what fails as link
    // errors, with the system's reason.
    void RestartNetwork() override;
    void RestartSendSocket() override;
    // Sends the frame as one datagram to the message's endpoint (the IP port when the endpoint
    // names none): written, or refused with the reason. A refusal is also reported as a link
    // error once the message's handling is over.
    SendResult Send(const OutgoingMessage& message) override;
    TransportKind Kind() const override { return TransportKind::Udp; }
    QString NameFor(const Endpoint& endpoint) const override;
    // Where the datagram last handed over came from ("udp 10.0.0.7:6000").
    QString SenderName() const;

    void SetHandOver(FrameHandOver* hand_over) { m_hand_over = hand_over; }
    AssemblyBuffer& Buffer() { return m_buffer; }
    bool IsReceiving() const { return m_receive_socket != nullptr; }
    // Whether datagrams can be sent now.
    bool CanSend() const { return m_send_socket != nullptr; }

private slots:
    void NetworkReceiver();
    void ReadAnswers();

private:
    void RestartReceiver();
    void DropReceiveSocket();
    // The settings' port, where the keypad listens and where cameras without a port of their
    // own are sent to.
    quint16 ListenPort() const;
    // Where an endpoint listens: its own port, or the IP port.
    quint16 PortOf(const Endpoint& endpoint) const;

    // A destination's address and name, made once and kept while frames go to it: a press's
    // frames all go to one camera, and parsing the address and writing the name for each frame
    // cost a tenth of a press's work.
    struct Destination {
        Endpoint endpoint;
        quint16 port = 0;
        QHostAddress address;
        QString name;
    };
    const Destination& DestinationOf(const Endpoint& endpoint) const;

    const Settings& m_settings;
    std::unique_ptr<QUdpSocket> m_send_socket;
    std::unique_ptr<QUdpSocket> m_receive_socket;
    AssemblyBuffer m_buffer;
    FrameHandOver* m_hand_over = nullptr;
    QHostAddress m_sender;
    quint16 m_sender_port = 0;
    mutable Destination m_destination;
};
