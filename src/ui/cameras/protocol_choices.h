#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "settings/camera_row.h"

// One entry of the Cameras window's protocol list: a protocol with the way it goes, as operators
// know it from camera manuals.
struct ProtocolChoice {
    const char* label;
    Protocol protocol;
    // The transport the choice always takes; nothing for Pelco, which goes on the serial line or
    // in datagrams.
    std::optional<TransportKind> transport;
    // The port such cameras listen on out of the box; 0 when there is none (the links' port is
    // offered then).
    std::uint16_t usual_port;
};

// The choices in the order the window lists them.
std::span<const ProtocolChoice> ProtocolChoices();

// The index of the choice a row stands for.
int ChoiceOf(const CameraRow& row);
