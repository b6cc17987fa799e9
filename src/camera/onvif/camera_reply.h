#pragma once

#include <chrono>
#include <functional>

#include <QByteArray>
#include <QString>

class QXmlStreamWriter;

// What the virtual camera answers one request: the HTTP status, the SOAP envelope, and how long
// it waits before answering (a slow camera).
struct CameraReply {
    int status = 200;
    QByteArray body;
    std::chrono::milliseconds delay{0};
};

// A response element NAME+"Response" in the namespace, with what content writes inside it.
CameraReply Response(const QString& ns, const QString& name,
                     const std::function<void(QXmlStreamWriter&)>& content = {});
// A SOAP fault: env:Sender (or env:Receiver) with the ONVIF error subcode ("NotAuthorized")
// and the reason.
CameraReply Fault(const QString& subcode, const QString& reason, int status = 400,
                  bool receiver = false);
