#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pelco/command_frame.h"
#include "protocol/wire_frame.h"

// Pelco-P as the wire carries it: STX 0xA0, the address, data 1 to data 4, ETX 0xAF and a check
// byte. Data 2 holds the same direction and zoom bits as Pelco-D's command 2, and the extended
// commands the same way (an odd data 2, the argument in data 4); data 1 holds focus and iris one
// bit higher than Pelco-D's command 1, with focus far in bit 0; data 3 and 4 are the pan and tilt
// speeds.
namespace pelco_p {

inline constexpr std::uint8_t kStart = 0xA0;
inline constexpr std::uint8_t kEnd = 0xAF;
inline constexpr std::size_t kFrameSize = 8;

// Data 1.
inline constexpr std::uint8_t kFocusFar = 0x01;
inline constexpr std::uint8_t kFocusNear = 0x02;
inline constexpr std::uint8_t kIrisOpen = 0x04;
inline constexpr std::uint8_t kIrisClose = 0x08;
inline constexpr std::uint8_t kCameraOnOff = 0x10;
inline constexpr std::uint8_t kAutoScan = 0x20;
inline constexpr std::uint8_t kCameraOn = 0x40;

// The check byte most equipment sends: the XOR of the seven bytes before it.
std::uint8_t CheckByte(const WireFrame& frame);
// The check byte of one older reference: the XOR of the address and the four data bytes only.
// It always differs from the other by 0x0F (STX XOR ETX), so a frame matches one rule or neither.
std::uint8_t OlderCheckByte(const WireFrame& frame);

// The wire address of a camera: camera 1 is sent as the base (most equipment counts from 0).
std::uint8_t WireAddress(int camera, int address_base);
int CameraNumber(std::uint8_t wire_address, int address_base);

// The Pelco-P frame that says what a command in Pelco-D's layout says, its address byte taken as
// the wire address as it is.
WireFrame FromPelcoDLayout(const CommandFrame& command);
// A Pelco-P frame in Pelco-D's layout (its checksum made anew), the wire address as it is in the
// address byte. Nothing for a frame that is not 8 bytes starting with STX and holding ETX.
std::optional<CommandFrame> ToPelcoDLayout(const WireFrame& frame);

// A command built as Pelco-D, as a Pelco-P frame for the same camera.
WireFrame FromPelcoD(const CommandFrame& command, int address_base);
// A Pelco-P frame as the Pelco-D command that says the same (its checksum made anew), for
// describing it and for a camera to act on. Nothing for a frame that is not 8 bytes starting with
// STX and holding ETX; the check byte is not judged here.
std::optional<CommandFrame> ToPelcoD(const WireFrame& frame, int address_base);

}  // namespace pelco_p
