#include "onvif/ptz_replies.h"

#include "onvif/xs_duration.h"

namespace {

std::optional<double> NumberText(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<AxisRange> RangeIn(const XmlElement* range) {
    if (range == nullptr) {
        return std::nullopt;
    }
    const auto min = NumberText(range->ChildText(QStringLiteral("Min")));
    const auto max = NumberText(range->ChildText(QStringLiteral("Max")));
    if (!min || !max || *min > *max) {
        return std::nullopt;
    }
    return AxisRange{*min, *max};
}

std::optional<AxisRange> SpaceRange(const XmlElement* space, const char* axis) {
    return space == nullptr ? std::nullopt : RangeIn(space->Child(QLatin1String(axis)));
}

}  // namespace

bool IsDegreeSpace(const QString& uri) {
    return uri.contains(QLatin1String("Spherical")) || uri.contains(QLatin1String("Degrees"));
}

PtzRanges RangesIn(const XmlElement& answer) {
    PtzRanges ranges;
    const XmlElement* options = answer.Child(QStringLiteral("PTZConfigurationOptions"));
    if (options == nullptr) {
        return ranges;
    }
    if (const XmlElement* spaces = options->Child(QStringLiteral("Spaces"))) {
        const XmlElement* pan_tilt =
            spaces->Child(QStringLiteral("ContinuousPanTiltVelocitySpace"));
        ranges.pan_velocity = SpaceRange(pan_tilt, "XRange").value_or(ranges.pan_velocity);
        ranges.tilt_velocity = SpaceRange(pan_tilt, "YRange").value_or(ranges.tilt_velocity);
        const XmlElement* zoom = spaces->Child(QStringLiteral("ContinuousZoomVelocitySpace"));
        ranges.zoom_velocity = SpaceRange(zoom, "XRange").value_or(ranges.zoom_velocity);
    }
    if (const XmlElement* timeout = options->Child(QStringLiteral("PTZTimeout"))) {
        const auto min = ParseDuration(timeout->ChildText(QStringLiteral("Min")));
        const auto max = ParseDuration(timeout->ChildText(QStringLiteral("Max")));
        if (min && max && *min <= *max) {
            ranges.timeout_seconds = AxisRange{*min, *max};
        }
    }
    return ranges;
}

PtzNodeFacts NodeIn(const XmlElement& answer, const QString& node_token) {
    PtzNodeFacts facts;
    std::vector<const XmlElement*> nodes = answer.Children(QStringLiteral("PTZNode"));
    if (nodes.empty()) {
        return facts;
    }
    const XmlElement* node = nodes.front();
    for (const XmlElement* each : nodes) {
        if (each->Attribute(QStringLiteral("token")) == node_token) {
            node = each;
        }
    }
    for (const XmlElement* command : node->Children(QStringLiteral("AuxiliaryCommands"))) {
        if (!command->text.trimmed().isEmpty()) {
            facts.aux_commands << command->text.trimmed();
        }
    }
    if (node->ChildText(QStringLiteral("HomeSupported")) == QLatin1String("false")) {
        facts.home_supported = false;
    }
    if (const XmlElement* spaces = node->Child(QStringLiteral("SupportedPTZSpaces"))) {
        for (const XmlElement* space :
             spaces->Children(QStringLiteral("AbsolutePanTiltPositionSpace"))) {
            if (IsDegreeSpace(space->ChildText(QStringLiteral("URI")))) {
                facts.pan_degrees = SpaceRange(space, "XRange");
                facts.tilt_degrees = SpaceRange(space, "YRange");
            }
        }
    }
    return facts;
}

std::vector<OnvifPreset> PresetsIn(const XmlElement& answer) {
    std::vector<OnvifPreset> presets;
    for (const XmlElement* preset : answer.Children(QStringLiteral("Preset"))) {
        const QString token = preset->Attribute(QStringLiteral("token"));
        if (!token.isEmpty()) {
            presets.push_back({token, preset->ChildText(QStringLiteral("Name"))});
        }
    }
    return presets;
}

QString PresetTokenIn(const XmlElement& answer) {
    return answer.ChildText(QStringLiteral("PresetToken"));
}

PtzStatus StatusIn(const XmlElement& answer) {
    PtzStatus status;
    const XmlElement* ptz = answer.Child(QStringLiteral("PTZStatus"));
    if (ptz == nullptr) {
        return status;
    }
    if (const XmlElement* position = ptz->Child(QStringLiteral("Position"))) {
        if (const XmlElement* pan_tilt = position->Child(QStringLiteral("PanTilt"))) {
            status.pan = NumberText(pan_tilt->Attribute(QStringLiteral("x")));
            status.tilt = NumberText(pan_tilt->Attribute(QStringLiteral("y")));
            status.pan_tilt_space = pan_tilt->Attribute(QStringLiteral("space"));
        }
        if (const XmlElement* zoom = position->Child(QStringLiteral("Zoom"))) {
            status.zoom = NumberText(zoom->Attribute(QStringLiteral("x")));
        }
    }
    if (const XmlElement* move = ptz->Child(QStringLiteral("MoveStatus"))) {
        status.pan_tilt_move = move->ChildText(QStringLiteral("PanTilt"));
        status.zoom_move = move->ChildText(QStringLiteral("Zoom"));
    }
    return status;
}
