#include "cameras/protocol_choices.h"

#include <array>

namespace {

using Way = TransportKind;

// VISCA over IP's port is Sony's; the raw ports are the ones most VISCA-over-LAN cameras ship
// with.
constexpr std::array<ProtocolChoice, 7> kChoices{{
    {"Pelco-D", Protocol::PelcoD, std::nullopt, 0},
    {"Pelco-P", Protocol::PelcoP, std::nullopt, 0},
    {"VISCA serial", Protocol::Visca, Way::Serial, 0},
    {"VISCA over IP", Protocol::ViscaOverIp, Way::Udp, 52381},
    {"VISCA UDP raw", Protocol::Visca, Way::Udp, 1259},
    {"VISCA TCP raw", Protocol::Visca, Way::Tcp, 5678},
    // Its way is the device service's URL: http or https.
    {"ONVIF", Protocol::Onvif, Way::Http, 0},
}};

}  // namespace

std::span<const ProtocolChoice> ProtocolChoices() {
    return kChoices;
}

int ChoiceOf(const CameraRow& row) {
    for (std::size_t index = 0; index < kChoices.size(); ++index) {
        const ProtocolChoice& choice = kChoices[index];
        if (choice.protocol == row.protocol &&
            (!choice.transport || *choice.transport == row.transport ||
             row.protocol == Protocol::Onvif)) {
            return static_cast<int>(index);
        }
    }
    return 0;
}
