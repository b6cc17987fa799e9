#pragma once

#include <optional>

#include <QString>

#include "onvif/soap_envelope.h"

// The services an ONVIF camera offers that the keypad uses.
enum class OnvifService { Device, Media, Ptz, Imaging };

// One operation: the service it goes to, its name, and what its body says.
struct OnvifOperation {
    OnvifService service = OnvifService::Device;
    QString name;
    SoapBodyWriter body;
    // What the monitor shows after the name: the velocities of a move ("pan 0.5 tilt 0"), the
    // preset's token; empty for the others.
    QString detail;
};

// A continuous move's velocities in the camera's own ranges; an axis group left empty is not
// named in the request.
struct PtzVelocity {
    struct PanTilt {
        double x = 0.0;
        double y = 0.0;
    };
    std::optional<PanTilt> pan_tilt;
    std::optional<double> zoom;
};

// The requests of Profile S PTZ that the keypad sends, in the camera's schema.
namespace onvif_requests {

OnvifOperation GetSystemDateAndTime();
OnvifOperation GetServices();
OnvifOperation GetCapabilities();
OnvifOperation GetProfiles();
OnvifOperation GetSnapshotUri(const QString& profile);
OnvifOperation GetConfigurationOptions(const QString& configuration);
OnvifOperation GetNodes();
// Timeout in whole seconds when given.
OnvifOperation ContinuousMove(const QString& profile, const PtzVelocity& velocity,
                              std::optional<int> timeout_seconds);
OnvifOperation Stop(const QString& profile, bool pan_tilt, bool zoom);
OnvifOperation GetStatus(const QString& profile);
OnvifOperation GetPresets(const QString& profile);
// A preset token to overwrite, or none for a new preset.
OnvifOperation SetPreset(const QString& profile, const QString& name, const QString& token);
// speed: the pan-tilt speed of the travel in the generic speed space (0..1); the camera's own
// without it.
OnvifOperation GotoPreset(const QString& profile, const QString& token,
                          std::optional<double> speed = std::nullopt);
OnvifOperation RemovePreset(const QString& profile, const QString& token);
OnvifOperation GotoHomePosition(const QString& profile);
OnvifOperation SendAuxiliaryCommand(const QString& profile, const QString& data);
// Focus through the Imaging service: a continuous move at the speed (+ far), and its stop.
OnvifOperation FocusMove(const QString& video_source, double speed);
OnvifOperation FocusStop(const QString& video_source);

}  // namespace onvif_requests

// A number as the requests write it: at most four decimals, no trailing zeros ("0.5", "-1").
QString OnvifNumber(double value);
// A move's velocities as the monitor shows them: "pan 0.50 tilt 0.00", "zoom -0.30", a pan-tilt
// at rest left out beside a zoom that moves, and a zoom at rest beside a pan-tilt.
QString VelocityText(const PtzVelocity& velocity);
