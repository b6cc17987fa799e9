#pragma once

#include <cstddef>
#include <cstdint>

// Pelco-D as the wire carries it: every frame starts with the sync byte; command 1 and command 2
// hold one bit per motion; an odd command 2 with command 1 and data 1 zero is an extended command
// whose argument is data 2.
namespace pelco_d {

inline constexpr std::uint8_t kSync = 0xFF;
inline constexpr std::size_t kFrameSize = 7;

// Command 1.
inline constexpr std::uint8_t kFocusNear = 0x01;
inline constexpr std::uint8_t kIrisOpen = 0x02;
inline constexpr std::uint8_t kIrisClose = 0x04;
inline constexpr std::uint8_t kCameraOnOff = 0x08;
inline constexpr std::uint8_t kAutoScan = 0x10;
// With camera on/off: on when set, off when clear.
inline constexpr std::uint8_t kSense = 0x80;

// Command 2.
inline constexpr std::uint8_t kPanRight = 0x02;
inline constexpr std::uint8_t kPanLeft = 0x04;
inline constexpr std::uint8_t kTiltUp = 0x08;
inline constexpr std::uint8_t kTiltDown = 0x10;
inline constexpr std::uint8_t kZoomTele = 0x20;
inline constexpr std::uint8_t kZoomWide = 0x40;
inline constexpr std::uint8_t kFocusFar = 0x80;
// Bit 0 of command 2 marks an extended command.
inline constexpr std::uint8_t kExtendedBit = 0x01;

// Extended commands, in command 2.
inline constexpr std::uint8_t kSetPreset = 0x03;
inline constexpr std::uint8_t kClearPreset = 0x05;
inline constexpr std::uint8_t kGoToPreset = 0x07;
inline constexpr std::uint8_t kSetAux = 0x09;
inline constexpr std::uint8_t kClearAux = 0x0B;

// The pan and tilt speeds run 0x00..0x3F; 0x40 is turbo, on pan only.
inline constexpr std::uint8_t kTopSpeed = 0x3F;
inline constexpr std::uint8_t kTurboSpeed = 0x40;

}  // namespace pelco_d

// Preset numbers that cameras take as functions rather than positions: what the keypad's
// buttons send, and what a camera does on them.
namespace reserved_presets {

inline constexpr std::uint8_t kAutoScanSpeed1 = 71;  // 71, 72, 73: the scan's speed
inline constexpr std::uint8_t kAutoPanSpeed1 = 75;   // 75, 76, 77: the pan's speed
inline constexpr std::uint8_t kAuxOnFollowUp = 90;   // go to, after "set aux"
inline constexpr std::uint8_t kAuxOffFollowUp = 91;  // go to, after "clear aux"
inline constexpr std::uint8_t kLimitOrReset = 92;    // set: the left pan limit; go to: reset
inline constexpr std::uint8_t kRightLimit = 93;      // set: the right pan limit
inline constexpr std::uint8_t kMenu = 95;            // go to: open or close the camera menu
inline constexpr std::uint8_t kAutoOff = 96;         // go to: stop scanning and panning
inline constexpr std::uint8_t kAutoScanStart = 97;   // go to: start the scan
inline constexpr std::uint8_t kAutoPanStart = 99;    // go to: start panning between the limits

}  // namespace reserved_presets
