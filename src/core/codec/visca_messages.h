#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "codec/codec.h"
#include "command/camera_command.h"

// Sony's VISCA camera commands as bytes: which messages carry a neutral command to a camera and
// which command a message carries. Pure functions of bytes, for the codec, the virtual camera and
// the monitor alike.
namespace visca {

// One VISCA message: a header byte with the high bit set (8x from the controller to camera x, z0
// from camera z-8 back, 88 to every camera), its body, and the terminator 0xFF.
using Message = std::vector<std::uint8_t>;

constexpr std::uint8_t kTerminator = 0xFF;
constexpr std::size_t kShortestMessage = 3;
constexpr std::size_t kLongestMessage = 16;

// Camera addresses on a daisy chain; over IP every camera is address 1.
constexpr int kFirstAddress = 1;
constexpr int kLastAddress = 7;
constexpr bool IsCameraAddress(int address) {
    return address >= kFirstAddress && address <= kLastAddress;
}

// The fastest step of each variable speed: pan 0x01-0x18 and tilt 0x01-0x14 (slower pan-tilt
// heads stop at these; faster ones read them as their own top steps), zoom 0-7.
constexpr int kPanTop = 0x18;
constexpr int kTiltTop = 0x14;
constexpr int kZoomSteps = 8;

// The messages that carry the command to the camera at the address, in order; nothing when VISCA
// has no such command (AUX, scan and pan patterns, their stop, pan limits), for a preset outside
// 1..255 or an address outside 1..7.
//
// A drive is the whole state of the head, as a Pelco frame is: the pan-tilt message, then zoom,
// then focus, always all three so that no axis keeps running from the drive before; an iris that
// opens or closes adds an iris up or down message. The stop is the three stop messages.
// Preset P is memory P-1 as Sony's cameras number their memories from 0 (memory P on cameras
// that count from 1, as PTZOptics' do); a memory must stay below 0x80, as every byte inside a
// message does, or the preset is refused. A recall at a speed sets the memory's speed first. The
// menu has an on and an off (8x 01 06 06 02 FF, 8x 01 06 06 03 FF) but no switch between them:
// a menu command that does not say which opens it.
struct EncodeOptions {
    // The memory preset 1 is kept in.
    int memory_of_preset_1 = 0;
    // The head's fastest tilt step (0x14 on most heads, 0x17 or 0x18 on some).
    int tilt_top = 0x14;
};
std::optional<std::vector<Message>> Encode(const CameraCommand& command, int address,
                                           const EncodeOptions& options = {});
// Why Encode refuses the command for the address, in words for the operator.
CommandRefusal RefusalOf(const CameraCommand& command, int address,
                         const EncodeOptions& options = {});
// The highest memory a message can carry.
constexpr int kHighestMemory = 0x7F;

// Whether the message sets a memory's recall speed (8x 01 7E 01 0B pp qq FF), which goes before
// a recall at a speed: a camera takes it, and it has no neutral form of its own.
bool IsMemorySpeed(std::span<const std::uint8_t> message);

// Turns the head to its home position; there is no neutral command for it.
Message Home(int address);
// Whether the message is that: a Home for the camera at its address.
bool IsHome(std::span<const std::uint8_t> message);
// The power inquiry (8x 09 04 00 FF) and its answer for a camera that is on (y0 50 02 FF).
bool IsPowerInquiry(std::span<const std::uint8_t> message);
Message PowerOnAnswer(int address);
// Whether a pan-tilt drive asks for a pan or tilt speed of 00, which cameras refuse: their speeds
// start at 01.
bool HasZeroPanTiltSpeed(std::span<const std::uint8_t> message);

// The command a message carries and the camera it is for. A drive decodes one axis group at a
// time: a pan-tilt message gives a Drive with only pan and tilt set, a zoom message only zoom, a
// focus message only focus, an iris message only iris. Nothing for bytes that are not a command
// message or for commands without a neutral form (home, menu off, an iris reset ...).
struct DecodedCommand {
    int address = 0;
    CameraCommand command;
};
std::optional<DecodedCommand> Decode(std::span<const std::uint8_t> message);

// The set-up a serial chain needs before use: the address set numbers the cameras from 1 in the
// order of the chain and comes back with the next free address (88 30 0n FF, n the number of
// cameras + 1); IF_Clear empties every camera's command buffers and comes back as sent.
Message AddressSet();
Message AddressSetReply(int next_address);
std::optional<int> NextAddressOf(std::span<const std::uint8_t> reply);
Message InterfaceClear();

}  // namespace visca
