#pragma once

#include <cstdint>
#include <optional>

#include "pelco/command_frame.h"
#include "protocol/wire_frame.h"
#include "settings/settings.h"

// What the wire speaks: the protocol, and what its cameras leave to the site: for Pelco-P the wire
// address of camera 1; for VISCA the memory preset 1 is kept in and the head's fastest tilt step.
struct FrameFormat {
    Protocol protocol = Protocol::PelcoD;
    int pelco_p_address_base = 0;
    int visca_preset_memory_of_1 = 0;
    int visca_tilt_top = 0x14;

    bool operator==(const FrameFormat&) const = default;
};

// The settings' protocol: index 1 is Pelco-P; 0, and any index the list does not offer, Pelco-D.
FrameFormat FormatOf(const Settings& settings);
// The protocols heard on the serial line: the links' own, and those of the cameras whose rows put
// them on the line (a VISCA chain), which answer on it.
Protocols SerialLineProtocols(const Settings& settings);

// A command, built as Pelco-D, as the wire of the format carries it.
WireFrame Encode(const CommandFrame& command, const FrameFormat& format);

// The Pelco-D command a frame of either protocol says; nothing for bytes that are no frame.
std::optional<CommandFrame> CommandOf(const WireFrame& frame, int pelco_p_address_base);

// How a frame's end and check bytes hold, by its protocol's codec.
FrameCheck CheckFrame(const WireFrame& frame);

// The camera a frame is for: the Pelco-D address, or the camera a Pelco-P wire address stands for.
int CameraOf(const WireFrame& frame, int pelco_p_address_base);
