#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include <QObject>
#include <QString>
#include <QTimer>

#include "exchange/outgoing_message.h"
#include "links/route.h"

// What went wrong on a link, by kind, with the reason the system gave where it gave one
// ("Permission denied", "Address already in use").
struct LinkError {
    enum class Kind {
        SocketsNotStarted,  // the system's sockets library would not start
        SendSocket,         // the send socket could not be made
        ReceiveSocket,      // the receive socket could not be made
        ReceivePortTaken,   // the receive port is held by another program
        SendFailed,         // a frame could not be sent
        ConnectFailed,      // a stream connection to a camera failed or was refused
    };
    Kind kind = Kind::SendFailed;
    QString reason;
};

// One way to the cameras (the serial line, UDP datagrams, TCP streams): it carries each message
// to the message's own endpoint, as the message says, and tells what became of it. It never reads
// a message's bytes to learn its camera or its kind, and keeps no destination of its own: every
// message carries its route. Errors go to the owner, which alone tells the operator.
class Transport {
public:
    // How a transport took a message: it is on its way to the wire now, it waits in the
    // transport's own queue (the outcome comes later, through the delivery sink), or it was not
    // taken, with the reason.
    enum class Taken : std::uint8_t { Written, Queued, Refused };
    struct SendResult {
        Taken taken = Taken::Written;
        QString reason;
    };
    // What became of a message that waited in the transport's queue: it left for the wire, it
    // never will (the reason), or a newer message took its place (a stop cleared it, a newer
    // drive replaced it). A transport whose far end answers for the camera (a site) says also
    // whether it was refused there, with the far end's reason.
    struct Delivery {
        enum class Fate : std::uint8_t { Written, Failed, Dropped, Refused };
        Fate fate = Fate::Written;
        QString reason;
    };
    using DeliverySink = std::function<void(const OutgoingMessage&, const Delivery&)>;
    // Bytes a camera sent back: a whole message of the camera's protocol as the transport framed
    // it, with where it came from.
    using HeardSink = std::function<void(TransportKind, const Endpoint& from,
                                         std::span<const std::uint8_t> bytes)>;

    virtual ~Transport() = default;

    virtual TransportKind Kind() const = 0;
    virtual SendResult Send(const OutgoingMessage& message) = 0;
    // For transports whose every message is a request with an answer (HTTP): carries the
    // message's request and calls back once with the answer, from the event loop, never from
    // inside the call. The others answer that they carry no requests.
    virtual void Request(const OutgoingMessage& message,
                         std::function<void(const HttpReply&)> answered);
    // How the wire log and the monitor name the way to the endpoint ("serial /dev/ttyUSB0",
    // "udp 192.168.0.93:6000", "tcp 10.0.0.14:5678").
    virtual QString NameFor(const Endpoint& endpoint) const = 0;

    void ReportErrorsTo(std::function<void(const LinkError&)> sink) {
        m_error_sink = std::move(sink);
    }
    void ReportDeliveriesTo(DeliverySink sink) { m_delivery_sink = std::move(sink); }
    void ReportHeardTo(HeardSink sink) { m_heard_sink = std::move(sink); }

protected:
    void ReportError(const LinkError& error) const {
        if (m_error_sink) {
            m_error_sink(error);
        }
    }
    // Tells of the error once the present message's handling is over: a box opened at once would
    // let messages sent while it is open reach the wire log and the monitor before the one it is
    // about. context is the transport's own object, whose loop runs the report.
    void ReportErrorLater(QObject* context, const LinkError& error) const {
        QMetaObject::invokeMethod(
            context, [this, error] { ReportError(error); }, Qt::QueuedConnection);
    }
    void ReportDelivery(const OutgoingMessage& message, const Delivery& delivery) const {
        if (m_delivery_sink) {
            m_delivery_sink(message, delivery);
        }
    }
    void ReportHeard(const Endpoint& from, std::span<const std::uint8_t> bytes) const {
        if (m_heard_sink) {
            m_heard_sink(Kind(), from, bytes);
        }
    }

private:
    std::function<void(const LinkError&)> m_error_sink;
    DeliverySink m_delivery_sink;
    HeardSink m_heard_sink;
};

inline void Transport::Request(const OutgoingMessage& /*message*/,
                               std::function<void(const HttpReply&)> answered) {
    HttpReply refused;
    refused.transport_error = QStringLiteral("this link carries frames, not requests");
    QTimer::singleShot(0, [answered = std::move(answered), refused] { answered(refused); });
}
