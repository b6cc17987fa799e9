#include "codec/onvif_codec.h"

#include "codec/onvif_codec_session.h"

std::unique_ptr<CodecSession> OnvifCodec::MakeSessionFor(const Route& route,
                                                         const CameraAccess& access) const {
    return std::make_unique<OnvifCodecSession>(*this, route, access);
}

std::optional<QString> OnvifCodec::Lacks(const CameraCommand& command) const {
    if (const auto* drive = std::get_if<Drive>(&command)) {
        const bool iris_alone = !drive->iris.IsZero() && drive->pan.IsZero() &&
                                drive->tilt.IsZero() && drive->zoom.IsZero() &&
                                drive->focus.IsZero();
        if (iris_alone) {
            return QStringLiteral("ONVIF has no iris command");
        }
        return std::nullopt;
    }
    if (std::holds_alternative<PresetCommand>(command) ||
        std::holds_alternative<AuxCommand>(command)) {
        return std::nullopt;
    }
    return QStringLiteral("ONVIF has no %1 command").arg(QLatin1String(CommandName(command)));
}

CommandRefusal OnvifCodec::RefusalOf(const CameraCommand& command, int /*wire_address*/,
                                     const FrameFormat& /*format*/) const {
    if (const std::optional<QString> lacking = Lacks(command)) {
        return {CommandRefusal::Why::Command, *lacking};
    }
    return {};
}
