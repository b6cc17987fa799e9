#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include <QObject>
#include <QUdpSocket>

#include "links/link.h"
#include "links/network_control.h"
#include "links/routing_state.h"
#include "protocol/frame_assembly.h"
#include "protocol/frame_hand_over.h"
#include "settings/settings.h"

// The network link: each frame goes out as one UDP datagram (7 bytes of Pelco-D, 8 of Pelco-P)
// to the current destination at the IP port, and datagrams arriving on that port of every local
// address are collected and handed over to the main window.
class NetworkLink final : public QObject, public Link, public NetworkControl {
    Q_OBJECT

public:
    NetworkLink(const Settings& settings, const RoutingState& routing);
    ~NetworkLink() override;

    // Replaces the send socket and then the receive socket, and reports what fails as link
    // errors, with the system's reason.
    void RestartNetwork() override;
    void RestartSendSocket() override;
    // Sends the frame as one datagram to the current destination. When that fails, or there is
    // no send socket, the error is reported once the frame's handling is over.
    bool Send(const WireFrame& frame) override;
    QString Name() const override;
    // Where the datagram last handed over came from ("udp 10.0.0.7:6000").
    QString SenderName() const;

    void SetHandOver(FrameHandOver* hand_over) { m_hand_over = hand_over; }
    AssemblyBuffer& Buffer() override { return m_buffer; }
    bool IsReceiving() const { return m_receive_socket != nullptr; }

    // Cameras that answer (VISCA) answer to the port a message came from: what comes back to the
    // send socket goes to the sink, with where it came from.
    using AnswerSink =
        std::function<void(NetworkAddress from, quint16 port, std::span<const std::uint8_t>)>;
    void ReportAnswersTo(AnswerSink sink) { m_answer_sink = std::move(sink); }

private slots:
    void NetworkReceiver();
    void ReadAnswers();

private:
    void RestartReceiver();
    void DropReceiveSocket();
    // The settings' port, where the keypad listens and where cameras without a port of their
    // own are sent to.
    quint16 ListenPort() const;
    // Where the current destination listens.
    quint16 DestinationPort() const;

    const Settings& m_settings;
    const RoutingState& m_routing;
    std::unique_ptr<QUdpSocket> m_send_socket;
    AnswerSink m_answer_sink;
    std::unique_ptr<QUdpSocket> m_receive_socket;
    AssemblyBuffer m_buffer;
    FrameHandOver* m_hand_over = nullptr;
    QHostAddress m_sender;
    quint16 m_sender_port = 0;
    // Name() for the destination it was last made for: every frame sent is named, and making the
    // text anew was a third of a key press's work.
    mutable std::optional<std::pair<NetworkAddress, quint16>> m_named;
    mutable QString m_name;
};
