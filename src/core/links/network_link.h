#pragma once

#include <memory>

#include <QObject>
#include <QUdpSocket>

#include "links/link_interfaces.h"
#include "links/routing_state.h"
#include "operator_messages.h"
#include "protocol/frame_assembly.h"
#include "protocol/frame_hand_over.h"
#include "settings/settings.h"

// The network link: each frame goes out as one UDP datagram (7 bytes of Pelco-D, 8 of Pelco-P)
// to the current destination at the IP port, and datagrams arriving on that port of every local
// address are collected and handed over to the main window.
class NetworkLink final : public QObject, public NetworkFrameSender {
    Q_OBJECT

public:
    NetworkLink(const Settings& settings, const RoutingState& routing, OperatorMessages& messages);
    ~NetworkLink() override;

    // Replaces the send socket and then the receive socket, and reports what fails: "Settings
    // connect error (1)" for the send socket, "(3)" and "(4)" for the receive socket.
    void RestartNetwork() override;
    void RestartSendSocket() override;
    // Sends the frame as one datagram; "Server not respond." when that fails or there is no
    // send socket.
    bool SendNetworkFrame(const WireFrame& frame) override;
    QString DestinationName() const override;
    // Where the datagram last handed over came from ("udp 10.0.0.7:6000").
    QString SenderName() const;

    void SetHandOver(FrameHandOver* hand_over) { m_hand_over = hand_over; }
    AssemblyBuffer& Buffer() { return m_buffer; }
    bool IsReceiving() const { return m_receive_socket != nullptr; }

private slots:
    void NetworkReceiver();

private:
    void RestartReceiver();
    void DropReceiveSocket();
    quint16 Port() const;

    const Settings& m_settings;
    const RoutingState& m_routing;
    OperatorMessages& m_messages;
    std::unique_ptr<QUdpSocket> m_send_socket;
    std::unique_ptr<QUdpSocket> m_receive_socket;
    AssemblyBuffer m_buffer;
    FrameHandOver* m_hand_over = nullptr;
    QHostAddress m_sender;
    quint16 m_sender_port = 0;
};
