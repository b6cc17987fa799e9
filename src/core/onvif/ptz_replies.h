#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "onvif/xml_element.h"

// A range the camera gives for an axis or a time.
struct AxisRange {
    double min = -1.0;
    double max = 1.0;
    bool operator==(const AxisRange&) const = default;
};

// GetConfigurationOptionsResponse: the continuous velocity ranges and the time-outs the camera
// takes. Generic spaces (-1..1) when it names none.
struct PtzRanges {
    AxisRange pan_velocity;
    AxisRange tilt_velocity;
    AxisRange zoom_velocity;
    std::optional<AxisRange> timeout_seconds;
};
PtzRanges RangesIn(const XmlElement& answer);

// GetNodesResponse, for one node: its AUX commands ("tt:Wiper|On" ...), and the degrees its
// generic position space stands for, when one of its position spaces is spherical and says so.
struct PtzNodeFacts {
    QStringList aux_commands;
    std::optional<AxisRange> pan_degrees;
    std::optional<AxisRange> tilt_degrees;
    bool home_supported = true;
};
// The node with the token, or the first when no node has it.
PtzNodeFacts NodeIn(const XmlElement& answer, const QString& node_token);

struct OnvifPreset {
    QString token;
    QString name;
};
std::vector<OnvifPreset> PresetsIn(const XmlElement& answer);
// SetPresetResponse's PresetToken; empty when none.
QString PresetTokenIn(const XmlElement& answer);

// GetStatusResponse: the position in the space it names (generic when it names none) and
// whether the axes move.
struct PtzStatus {
    std::optional<double> pan;
    std::optional<double> tilt;
    QString pan_tilt_space;
    std::optional<double> zoom;
    QString pan_tilt_move;  // IDLE, MOVING, UNKNOWN, or empty
    QString zoom_move;
};
PtzStatus StatusIn(const XmlElement& answer);

// Whether a position space URI counts in degrees (the spherical spaces do).
bool IsDegreeSpace(const QString& uri);
