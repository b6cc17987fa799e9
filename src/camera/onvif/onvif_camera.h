#pragma once

#include <map>

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include "camera_bus.h"
#include "onvif/camera_reply.h"
#include "onvif/onvif_camera_options.h"

struct XmlElement;

// The virtual ONVIF camera's services over one camera of the bus (address 1): each SOAP
// operation it is asked is answered from the camera's model, and drives it, as a real dome
// would, with the misbehaviours its quirks copy. Authentication is the server's; this answers
// requests already let in.
class OnvifCamera final : public QObject {
    Q_OBJECT

public:
    static constexpr int kAddress = 1;
    // Where local-time-as-utc puts the camera's clock: a site two hours east of UTC.
    static constexpr int kLocalOffsetSeconds = 2 * 3600;
    static constexpr std::chrono::milliseconds kSlowStatus{1500};

    OnvifCamera(CameraBus& bus, OnvifQuirks quirks);

    // The camera's own clock, as it tells it and checks tokens on.
    QDateTime Clock() const;
    // The clock set anew, as a camera's NTP or its operator may do while a client is connected.
    void SetClockOff(int seconds) { m_quirks.clock_off_seconds = seconds; }
    // The answer to the operation (the SOAP body's first element); base is the scheme, host and
    // port the request reached, for the service addresses.
    CameraReply Answer(const XmlElement& operation, const QUrl& base);

signals:
    // An operation was answered (and, when it acts on the camera, acted on already).
    void Answered(const QString& operation);

private:
    struct StoredPreset {
        int number = 0;  // the model's preset slot
        QString name;
        bool listed = true;
    };
    CameraReply Device(const XmlElement& operation, const QUrl& base);
    CameraReply Media(const XmlElement& operation, const QUrl& base);
    CameraReply Ptz(const XmlElement& operation);
    CameraReply Imaging(const XmlElement& operation);
    CameraReply ContinuousMove(const XmlElement& operation);
    CameraReply Stop(const XmlElement& operation);
    CameraReply Status();
    CameraReply Presets();
    CameraReply SetPreset(const XmlElement& operation);
    CameraReply PresetByToken(const XmlElement& operation, PresetCommand::Action action);
    CameraReply Aux(const XmlElement& operation);
    // Stops the axes when the time runs out, unless the camera ignores time-outs.
    void ArmTimeout(QTimer& timer, std::optional<double> seconds);

    CameraBus& m_bus;
    OnvifQuirks m_quirks;
    QTimer m_pan_tilt_timeout;
    QTimer m_zoom_timeout;
    bool m_zoom_moving = false;
    std::map<QString, StoredPreset> m_presets;
    int m_next_preset = 1;
};
