/*
 * Serves the camera's SOAP operations over HTTP. A request under /onvif/ goes to Handle, which
 * parses the body, checks the credentials, passes the operation to OnvifCamera::Answer and writes
 * the reply, at once or after the delay it asks for. Listen must succeed before DeviceAddress
 * means anything.
 */
#include "onvif/onvif_camera_server.h"

#include <memory>

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QTimer>

#include "onvif/onvif_namespaces.h"
#include "onvif/xml_reader.h"

// "talvero.camera.onvif": each request the camera answered, its operation and status, off
// until QT_LOGGING_RULES="talvero.camera.onvif.info=true".
Q_LOGGING_CATEGORY(OnvifCameraLog, "talvero.camera.onvif", QtWarningMsg)

namespace {

constexpr int kUnauthorized = 401;

void Write(QHttpServerResponder& responder, const CameraReply& reply,
           const QByteArray& challenge = {}) {
    qCInfo(OnvifCameraLog) << "HTTP" << reply.status << reply.body.left(400);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", "application/soap+xml; charset=utf-8");
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    if (!challenge.isEmpty()) {
        responder.writeHeader("WWW-Authenticate", challenge);
    }
    responder.writeBody(reply.body);
}

// The result points into the envelope, so the document must outlive it. It is null when there is
// no SOAP 1.2 Body or the Body is empty.
const XmlElement* Operation(const XmlElement& envelope) {
    const XmlElement* body = envelope.Child(QStringLiteral("Body"), onvif_ns::kSoap12);
    return body == nullptr || body->children.empty() ? nullptr : &body->children.front();
}

}  // namespace

// The clock is passed as a function, not a time, so that a later SetClockOff can still count. The
// camera must outlive the server.
OnvifCameraServer::OnvifCameraServer(OnvifCamera& camera, const OnvifCameraOptions& options)
    : m_camera(camera),
      m_authentication(options.credentials,
                       {!options.quirks.wsse_only, !options.quirks.digest_only},
                       [&camera] { return camera.Clock(); }) {
    // The last part of the path is ignored: the operation in the body decides what is answered.
    m_server.route(
        QStringLiteral("/onvif/<arg>"),
        [this](const QString&, const QHttpServerRequest& request,
               QHttpServerResponder&& responder) { Handle(request, std::move(responder)); });
}

QString OnvifCameraServer::Listen(const QHostAddress& address, quint16 port) {
    // listen returns the port in use, or 0 on failure; for a requested port 0 it is the one the
    // system picked.
    m_port = m_server.listen(address, port);
    if (m_port == 0) {
        return QStringLiteral("cannot listen on %1:%2").arg(address.toString()).arg(port);
    }
    m_address = address;
    return {};
}

QString OnvifCameraServer::DeviceAddress() const {
    // The any-address is no place to connect to, so loopback is shown instead.
    const QHostAddress shown = m_address == QHostAddress(QHostAddress::AnyIPv4)
                                   ? QHostAddress(QHostAddress::LocalHost)
                                   : m_address;
    return QStringLiteral("http://%1:%2/onvif/device_service").arg(shown.toString()).arg(m_port);
}

void OnvifCameraServer::Handle(const QHttpServerRequest& request,
                               QHttpServerResponder&& responder) {
    const XmlDocument document = ReadXml(request.body());
    const XmlElement* operation = document.root ? Operation(*document.root) : nullptr;
    qCDebug(OnvifCameraLog) << request.body();
    qCInfo(OnvifCameraLog) << request.url().path()
                           << (operation != nullptr ? operation->name : document.error);
    // A client that sends HTTP Digest sends its first request without a body, for the
    // challenge: that too is asked to authenticate, before anything is read.
    const bool open_to_all =
        operation != nullptr && operation->name == QLatin1String("GetSystemDateAndTime");
    // Clients read the camera's clock before they can make a WS-Security token with a time it
    // accepts, so this one operation needs no credentials.
    if (!open_to_all) {
        const QString refusal =
            m_authentication.Refusal(QByteArrayLiteral("POST"), request.value("Authorization"),
                                     document.root ? *document.root : XmlElement{});
        if (!refusal.isEmpty()) {
            // With Digest on offer the refusal is a 401 with a challenge; under wsse-only it is a
            // 400 without one.
            const CameraReply fault = Fault(QStringLiteral("NotAuthorized"), refusal,
                                            m_authentication.OffersDigest() ? kUnauthorized : 400);
            Write(responder, fault,
                  m_authentication.OffersDigest() ? m_authentication.Challenge() : QByteArray());
            return;
        }
    }
    if (operation == nullptr) {
        Write(responder,
              Fault(QStringLiteral("WellFormed"),
                    document.root ? QStringLiteral("no SOAP 1.2 body") : document.error));
        return;
    }
    QUrl base = request.url();
    // Only scheme, host and port remain, as Answer expects.
    base.setPath({});
    base.setQuery(QString());
    CameraReply reply = m_camera.Answer(*operation, base);
    if (reply.delay.count() == 0) {
        Write(responder, reply);
        return;
    }
    // The responder can be moved but not copied, so a shared pointer keeps it alive for the timer.
    // The camera has already acted; only the answer waits, and other requests are served
    // meanwhile. The reply is copied because the local one is gone by then.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QTimer::singleShot(reply.delay, this, [held, reply] { Write(*held, reply); });
}
