#include "codec/visca_messages.h"

#include <initializer_list>

#include "codec/visca_layout.h"
#include "codec/visca_replies.h"

namespace visca {

namespace {

using namespace layout;

// Byte by byte: GCC 12 warns, wrongly, of bounds when a list is inserted into a vector.
Message CommandMessage(int address, std::initializer_list<std::uint8_t> body) {
    Message message;
    message.reserve(body.size() + 3);
    message.push_back(CommandHeader(address));
    message.push_back(kCommand);
    for (const std::uint8_t byte : body) {
        message.push_back(byte);
    }
    message.push_back(kTerminator);
    return message;
}

std::uint8_t PanDirection(const Speed& pan) {
    if (pan.Sign() == 0) {
        return kStill;
    }
    return pan.Sign() < 0 ? kPanLeft : kPanRight;
}

std::uint8_t TiltDirection(const Speed& tilt) {
    if (tilt.Sign() == 0) {
        return kStill;
    }
    return tilt.Sign() > 0 ? kTiltUp : kTiltDown;
}

// A still axis needs a speed byte the camera accepts all the same: the slowest.
std::uint8_t SpeedByte(const Speed& speed, int top) {
    return static_cast<std::uint8_t>(speed.IsZero() ? 1 : speed.Steps(top));
}

// Zoom speeds run 0 (slowest) to 7: the eight steps of the speed's fraction, from 0.
std::uint8_t ZoomByte(const Speed& zoom) {
    if (zoom.IsZero()) {
        return kLensStop;
    }
    const auto step = static_cast<std::uint8_t>(zoom.Steps(kZoomSteps) - 1);
    return (zoom.Sign() > 0 ? kVariableTeleOrFar : kVariableWideOrNear) | step;
}

// Focus at the top speed moves at the camera's standard speed; slower, at a variable speed 0-7
// as zoom does.
std::uint8_t FocusByte(const Speed& focus) {
    if (focus.IsZero()) {
        return kLensStop;
    }
    if (focus == Speed::Full(focus.Sign())) {
        return focus.Sign() > 0 ? kStandardTeleOrFar : kStandardWideOrNear;
    }
    const auto step = static_cast<std::uint8_t>(focus.Steps(kZoomSteps) - 1);
    return (focus.Sign() > 0 ? kVariableTeleOrFar : kVariableWideOrNear) | step;
}

// The memory a preset is kept in; nothing when no message can carry it.
std::optional<std::uint8_t> MemoryOf(int preset, const EncodeOptions& options) {
    const int memory = preset - kFirstPreset + options.memory_of_preset_1;
    if (preset < kFirstPreset || preset > kLastPreset || memory < 0 || memory > kHighestMemory) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(memory);
}

struct Encoder {
    int address;
    EncodeOptions options;

    using Messages = std::optional<std::vector<Message>>;

    Messages operator()(const Drive& drive) const {
        std::vector<Message> messages{
            CommandMessage(address, {kPanTilter, kPanTiltDrive, SpeedByte(drive.pan, kPanTop),
                                     SpeedByte(drive.tilt, options.tilt_top),
                                     PanDirection(drive.pan), TiltDirection(drive.tilt)}),
            CommandMessage(address, {kCamera, kZoom, ZoomByte(drive.zoom)}),
            CommandMessage(address, {kCamera, kFocus, FocusByte(drive.focus)})};
        if (!drive.iris.IsZero()) {
            messages.push_back(CommandMessage(
                address, {kCamera, kIris, drive.iris.Sign() > 0 ? kIrisUp : kIrisDown}));
        }
        return messages;
    }
    Messages operator()(const PresetCommand& preset) const {
        const std::optional<std::uint8_t> carried = MemoryOf(preset.number, options);
        if (!carried) {
            return std::nullopt;
        }
        const std::uint8_t memory = *carried;
        std::vector<Message> messages;
        // The memory's recall speed is set just before the recall, which then turns at it.
        if (preset.action == PresetCommand::Action::Recall && !preset.speed.IsZero()) {
            messages.push_back(CommandMessage(
                address, {kExtension, kExtensionPage, kMemorySpeed, memory,
                          static_cast<std::uint8_t>(preset.speed.Steps(kMemorySpeedTop))}));
        }
        messages.push_back(
            CommandMessage(address, {kCamera, kMemory, MemoryAction(preset.action), memory}));
        return messages;
    }
    Messages operator()(const MenuCommand& menu) const {
        return std::vector<Message>{CommandMessage(
            address, {kPanTilter, kMenu, menu.open.value_or(true) ? kMenuOn : kMenuOff})};
    }
    Messages operator()(const ResetCommand&) const {
        return std::vector<Message>{CommandMessage(address, {kPanTilter, kPanTiltReset})};
    }
    Messages operator()(const AuxCommand&) const { return std::nullopt; }
    Messages operator()(const PatternStopCommand&) const { return std::nullopt; }
    Messages operator()(const PatternCommand&) const { return std::nullopt; }
    Messages operator()(const LimitCommand&) const { return std::nullopt; }
};

// The signed speed of one axis from its direction and speed bytes; nothing for a direction the
// axis does not have or a moving axis without a speed.
std::optional<Speed> AxisSpeed(std::uint8_t direction, std::uint8_t speed, int top,
                               std::uint8_t positive, std::uint8_t negative) {
    if (direction == kStill) {
        return Speed{};
    }
    if ((direction != positive && direction != negative) || speed == 0) {
        return std::nullopt;
    }
    return Speed(direction == positive ? speed : -speed, top);
}

// Zoom and focus share their drive bytes: stop, tele/far and wide/near at the standard speed
// (taken as the top) or at a variable speed 0-7.
std::optional<Speed> LensSpeed(std::uint8_t drive) {
    switch (drive) {
        case kLensStop:
            return Speed{};
        case kStandardTeleOrFar:
            return Speed::Full(1);
        case kStandardWideOrNear:
            return Speed::Full(-1);
        default:
            break;
    }
    const int step = drive & 0x0F;
    if (step >= kZoomSteps) {
        return std::nullopt;
    }
    if ((drive & 0xF0) == kVariableTeleOrFar) {
        return Speed(step + 1, kZoomSteps);
    }
    if ((drive & 0xF0) == kVariableWideOrNear) {
        return Speed(-(step + 1), kZoomSteps);
    }
    return std::nullopt;
}

std::optional<CameraCommand> PanTiltDriveOf(std::span<const std::uint8_t> arguments) {
    if (arguments.size() != 4) {
        return std::nullopt;
    }
    const std::optional<Speed> pan =
        AxisSpeed(arguments[2], arguments[0], kPanTop, kPanRight, kPanLeft);
    const std::optional<Speed> tilt =
        AxisSpeed(arguments[3], arguments[1], kTiltTop, kTiltUp, kTiltDown);
    if (!pan || !tilt) {
        return std::nullopt;
    }
    Drive drive;
    drive.pan = *pan;
    drive.tilt = *tilt;
    return drive;
}

std::optional<CameraCommand> PanTilterCommandOf(std::span<const std::uint8_t> body) {
    if (body.empty()) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> arguments = body.subspan(1);
    switch (body[0]) {
        case kPanTiltDrive:
            return PanTiltDriveOf(arguments);
        case kPanTiltReset:
            if (arguments.empty()) {
                return ResetCommand{};
            }
            return std::nullopt;
        case kMenu:
            if (arguments.size() == 1 && (arguments[0] == kMenuOn || arguments[0] == kMenuOnOff ||
                                          arguments[0] == kMenuOff)) {
                return MenuCommand{arguments[0] == kMenuOnOff
                                       ? std::nullopt
                                       : std::optional<bool>(arguments[0] == kMenuOn)};
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<CameraCommand> MemoryCommandOf(std::uint8_t action, std::uint8_t memory) {
    const int number = memory + kFirstPreset;
    switch (action) {
        case kMemoryReset:
            return PresetCommand{PresetCommand::Action::Clear, number};
        case kMemorySet:
            return PresetCommand{PresetCommand::Action::Store, number};
        case kMemoryRecall:
            return PresetCommand{PresetCommand::Action::Recall, number};
        default:
            return std::nullopt;
    }
}

std::optional<CameraCommand> LensCommandOf(std::uint8_t what, std::uint8_t drive_byte) {
    Drive drive;
    if (what == kIris) {
        if (drive_byte != kIrisUp && drive_byte != kIrisDown) {
            return std::nullopt;
        }
        drive.iris = Speed::Full(drive_byte == kIrisUp ? 1 : -1);
        return drive;
    }
    const std::optional<Speed> speed = LensSpeed(drive_byte);
    if (!speed || (what != kZoom && what != kFocus)) {
        return std::nullopt;
    }
    (what == kZoom ? drive.zoom : drive.focus) = *speed;
    return drive;
}

std::optional<CameraCommand> CameraCommandOf(std::span<const std::uint8_t> body) {
    if (body.size() == 2) {
        return LensCommandOf(body[0], body[1]);
    }
    if (body.size() == 3 && body[0] == kMemory) {
        return MemoryCommandOf(body[1], body[2]);
    }
    return std::nullopt;
}

std::optional<CameraCommand> NeutralCommandOf(std::span<const std::uint8_t> body) {
    if (body.empty()) {
        return std::nullopt;
    }
    switch (body[0]) {
        case kPanTilter:
            return PanTilterCommandOf(body.subspan(1));
        case kCamera:
            return CameraCommandOf(body.subspan(1));
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<Message>> Encode(const CameraCommand& command, int address,
                                           const EncodeOptions& options) {
    if (!IsCameraAddress(address)) {
        return std::nullopt;
    }
    return std::visit(Encoder{address, options}, command);
}

CommandRefusal RefusalOf(const CameraCommand& command, int address, const EncodeOptions& options) {
    using Why = CommandRefusal::Why;
    if (!IsCameraAddress(address)) {
        return {Why::Address,
                QStringLiteral("VISCA addresses cameras 1 to 7, not %1").arg(address)};
    }
    if (const auto* preset = std::get_if<PresetCommand>(&command);
        preset != nullptr && !MemoryOf(preset->number, options)) {
        return {Why::Value, QStringLiteral("VISCA carries presets %1 to %2 on this camera, not %3")
                                .arg(kFirstPreset)
                                .arg(kHighestMemory + kFirstPreset - options.memory_of_preset_1)
                                .arg(preset->number)};
    }
    if (!std::visit(Encoder{address, options}, command)) {
        return {Why::Command,
                QStringLiteral("VISCA has no %1").arg(QLatin1String(CommandName(command)))};
    }
    return {};
}

bool IsMemorySpeed(std::span<const std::uint8_t> message) {
    const std::optional<ControllerMessage> parts = ControllerMessageOf(message);
    return parts && parts->kind == kCommand && parts->body.size() == 5 &&
           parts->body[0] == kExtension && parts->body[1] == kExtensionPage &&
           parts->body[2] == kMemorySpeed && parts->body[4] >= 1 &&
           parts->body[4] <= kMemorySpeedTop;
}

Message Home(int address) {
    return CommandMessage(address, {kPanTilter, kPanTiltHome});
}

bool IsHome(std::span<const std::uint8_t> message) {
    const std::optional<ControllerMessage> parts = ControllerMessageOf(message);
    return parts && parts->kind == kCommand && parts->body.size() == 2 &&
           parts->body[0] == kPanTilter && parts->body[1] == kPanTiltHome;
}

bool IsPowerInquiry(std::span<const std::uint8_t> message) {
    const std::optional<ControllerMessage> parts = ControllerMessageOf(message);
    return parts && parts->kind == kInquiry && parts->body.size() == 2 &&
           parts->body[0] == kCamera && parts->body[1] == kPower;
}

Message PowerOnAnswer(int address) {
    const std::uint8_t on[] = {kPowerOn};
    return CompletionReply(address, 0, on);
}

bool HasZeroPanTiltSpeed(std::span<const std::uint8_t> message) {
    const std::optional<ControllerMessage> parts = ControllerMessageOf(message);
    return parts && parts->kind == kCommand && parts->body.size() == 6 &&
           parts->body[0] == kPanTilter && parts->body[1] == kPanTiltDrive &&
           (parts->body[2] == 0 || parts->body[3] == 0);
}

std::optional<DecodedCommand> Decode(std::span<const std::uint8_t> message) {
    const std::optional<ControllerMessage> parts = ControllerMessageOf(message);
    if (!parts || parts->kind != kCommand) {
        return std::nullopt;
    }
    std::optional<CameraCommand> command = NeutralCommandOf(parts->body);
    if (!command) {
        return std::nullopt;
    }
    return DecodedCommand{parts->address, *command};
}

Message AddressSet() {
    return {kBroadcast, kAddressSet, 0x01, kTerminator};
}

Message AddressSetReply(int next_address) {
    return {kBroadcast, kAddressSet, static_cast<std::uint8_t>(next_address & 0x0F), kTerminator};
}

std::optional<int> NextAddressOf(std::span<const std::uint8_t> reply) {
    if (reply.size() != 4 || reply[0] != kBroadcast || reply[1] != kAddressSet ||
        reply[3] != kTerminator || reply[2] < kFirstAddress || reply[2] > kLastAddress + 1) {
        return std::nullopt;
    }
    return reply[2];
}

Message InterfaceClear() {
    return {kBroadcast, kCommand, kInterface, kInterfaceClear, kTerminator};
}

}  // namespace visca
