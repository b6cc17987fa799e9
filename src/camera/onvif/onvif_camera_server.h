#pragma once

#include <QHostAddress>
#include <QHttpServer>
#include <QObject>
#include <QString>

#include "onvif/camera_authentication.h"
#include "onvif/onvif_camera.h"

class QHttpServerRequest;
class QHttpServerResponder;

// The virtual ONVIF camera on HTTP: every service under /onvif/, each request read as SOAP,
// let in by the camera's authentication (GetSystemDateAndTime is free to all, as ONVIF asks),
// then answered by the camera, after the delay its answer asks for.
class OnvifCameraServer final : public QObject {
    Q_OBJECT

public:
    OnvifCameraServer(OnvifCamera& camera, const OnvifCameraOptions& options);

    // Empty when listening, else why not.
    QString Listen(const QHostAddress& address, quint16 port);
    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:8080/onvif/device_service"
    QString DeviceAddress() const;

private:
    void Handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    OnvifCamera& m_camera;
    CameraAuthentication m_authentication;
    QHttpServer m_server;
    QHostAddress m_address;
    quint16 m_port = 0;
};
