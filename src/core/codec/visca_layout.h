#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "command/camera_command.h"

// Where each VISCA byte sits and what its values mean, for the files that build and read
// messages (visca_messages.h, visca_replies.h, visca_inquiries.h, visca_description.h).
namespace visca::layout {

// Header nibbles: 8x from the controller to camera x, z0 back from camera z-8, 88 to all.
constexpr std::uint8_t kControllerHeader = 0x80;
constexpr std::uint8_t kBroadcast = 0x88;
constexpr int kReplyAddressOffset = 8;

// The byte after the header: a command or an inquiry; then the category.
constexpr std::uint8_t kCommand = 0x01;
constexpr std::uint8_t kInquiry = 0x09;
constexpr std::uint8_t kInterface = 0x00;
constexpr std::uint8_t kCamera = 0x04;
constexpr std::uint8_t kPanTilter = 0x06;

// Interface commands.
constexpr std::uint8_t kInterfaceClear = 0x01;  // 88 01 00 01 FF
constexpr std::uint8_t kAddressSet = 0x30;      // 88 30 01 FF

// Camera category: lens drives and memories.
constexpr std::uint8_t kZoom = 0x07;
constexpr std::uint8_t kFocus = 0x08;
constexpr std::uint8_t kIris = 0x0B;
constexpr std::uint8_t kMemory = 0x3F;
constexpr std::uint8_t kPower = 0x00;  // after an inquiry: the power state
constexpr std::uint8_t kPowerOn = 0x02;
constexpr std::uint8_t kZoomPosition = 0x47;
constexpr std::uint8_t kLensStop = 0x00;
constexpr std::uint8_t kStandardTeleOrFar = 0x02;
constexpr std::uint8_t kStandardWideOrNear = 0x03;
constexpr std::uint8_t kVariableTeleOrFar = 0x20;
constexpr std::uint8_t kVariableWideOrNear = 0x30;
constexpr std::uint8_t kIrisReset = 0x00;
constexpr std::uint8_t kIrisUp = 0x02;
constexpr std::uint8_t kIrisDown = 0x03;
constexpr std::uint8_t kMemoryReset = 0x00;
constexpr std::uint8_t kMemorySet = 0x01;
constexpr std::uint8_t kMemoryRecall = 0x02;

// Pan-tilter category.
constexpr std::uint8_t kPanTiltDrive = 0x01;
constexpr std::uint8_t kPanTiltHome = 0x04;
constexpr std::uint8_t kPanTiltReset = 0x05;
constexpr std::uint8_t kMenu = 0x06;
constexpr std::uint8_t kPanTiltPosition = 0x12;
constexpr std::uint8_t kPanLeft = 0x01;
constexpr std::uint8_t kPanRight = 0x02;
constexpr std::uint8_t kTiltUp = 0x01;
constexpr std::uint8_t kTiltDown = 0x02;
constexpr std::uint8_t kStill = 0x03;
constexpr std::uint8_t kMenuOn = 0x02;
constexpr std::uint8_t kMenuOff = 0x03;
constexpr std::uint8_t kMenuOnOff = 0x10;

// Sony's extension page (8x 01 7E 01 ...): a memory's pan-tilt recall speed, 0B pp qq with qq
// 01-18.
constexpr std::uint8_t kExtension = 0x7E;
constexpr std::uint8_t kExtensionPage = 0x01;
constexpr std::uint8_t kMemorySpeed = 0x0B;
constexpr int kMemorySpeedTop = 0x18;

// Presets as the operator counts them, and memories from 0.
constexpr int kFirstPreset = 1;
constexpr int kLastPreset = 255;
std::uint8_t MemoryAction(PresetCommand::Action action);

constexpr std::uint8_t CommandHeader(int address) {
    return static_cast<std::uint8_t>(kControllerHeader | (address & 0x07));
}
constexpr std::uint8_t ReplyHeader(int address) {
    return static_cast<std::uint8_t>(((address + kReplyAddressOffset) & 0x0F) << 4);
}

// A message from the controller to one camera, split: the camera's address, command or inquiry,
// and the bytes from the category up to the terminator. Nothing for a message of another shape.
struct ControllerMessage {
    int address = 0;
    std::uint8_t kind = 0;
    std::span<const std::uint8_t> body;
};
std::optional<ControllerMessage> ControllerMessageOf(std::span<const std::uint8_t> message);

}  // namespace visca::layout
