// Fuzzes the ONVIF reader: any bytes as a camera's SOAP reply give exactly one of an answer, a
// fault with a message, or an error with a reason, and every reply parser takes the answer; any
// bytes as a WS-Discovery datagram give matches with addresses, or nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "onvif/device_replies.h"
#include "onvif/media_replies.h"
#include "onvif/ptz_spaces.h"
#include "onvif/soap_reply.h"
#include "onvif/ws_discovery.h"

namespace {

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void ParseAnswer(const XmlElement& answer) {
    (void)CameraUtcTime(answer);
    (void)ServicesIn(answer);
    (void)CapabilitiesIn(answer);
    const std::vector<OnvifProfile> profiles = ProfilesIn(answer);
    for (const OnvifProfile& profile : profiles) {
        Require(!profile.token.isEmpty());
    }
    (void)ChosenProfile(profiles, {});
    (void)SnapshotUriIn(answer);
    const PtzRanges ranges = RangesIn(answer);
    Require(ranges.pan_velocity.min <= ranges.pan_velocity.max);
    const PtzNodeFacts node = NodeIn(answer, QStringLiteral("ptz_node_1"));
    (void)PresetsIn(answer);
    (void)PresetTokenIn(answer);
    const OnvifPosition position = PositionOf(StatusIn(answer), node);
    Require(!position.zoom || (*position.zoom >= 0.0 && *position.zoom <= 1.0));
    (void)PositionText(position);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SoapReply reply = ReadSoapReply(bytes);
    const int outcomes =
        (reply.answer ? 1 : 0) + (reply.fault ? 1 : 0) + (reply.error.isEmpty() ? 0 : 1);
    Require(outcomes == 1);
    Require(reply.answer || !reply.Problem().isEmpty());
    if (reply.answer) {
        ParseAnswer(*reply.answer);
    }
    for (const ws_discovery::ProbeMatch& match :
         ws_discovery::ProbeMatchesIn(bytes, QStringLiteral("urn:uuid:1"))) {
        Require(!match.xaddrs.empty());
    }
    (void)ws_discovery::ProbeAsked(bytes);
    return 0;
}
