#include "codec/pelco_codec.h"

#include "codec/pelco_position.h"
#include "pelco/drive_frames.h"
#include "pelco/pelco_d.h"
#include "pelco/pelco_p.h"
#include "wire/frame_description.h"

namespace {

using namespace pelco_d;
using namespace reserved_presets;
using std::chrono::milliseconds;

// The camera needs time to act on an AUX switch before the preset that follows it.
constexpr milliseconds kAuxFollowUpDelay{200};

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// The Pelco-D layout of every neutral command: a command is one frame or a few, the later ones
// after a pause where the camera needs one.
struct Layout {
    std::uint8_t address;

    struct Step {
        CommandFrame frame;
        milliseconds after{0};
    };
    using Steps = std::vector<Step>;

    CommandFrame Extended(std::uint8_t command, int argument) const {
        return BuildCommandFrame(address, 0, command, 0, Byte(argument));
    }
    Steps operator()(const Drive& drive) const { return {{BuildDriveFrame(address, drive)}}; }
    Steps operator()(const PresetCommand& preset) const {
        switch (preset.action) {
            case PresetCommand::Action::Store:
                return {{Extended(kSetPreset, preset.number)}};
            case PresetCommand::Action::Clear:
                return {{Extended(kClearPreset, preset.number)}};
            case PresetCommand::Action::Recall:
                break;
        }
        // Pelco has no recall speed: a recall that asks for one is not sent at another.
        if (!preset.speed.IsZero()) {
            return {};
        }
        return {{Extended(kGoToPreset, preset.number)}};
    }
    Steps operator()(const AuxCommand& aux) const {
        return {
            {Extended(aux.on ? kSetAux : kClearAux, aux.number)},
            {Extended(kGoToPreset, aux.on ? kAuxOnFollowUp : kAuxOffFollowUp), kAuxFollowUpDelay}};
    }
    Steps operator()(const MenuCommand&) const { return {{Extended(kGoToPreset, kMenu)}}; }
    Steps operator()(const PatternStopCommand&) const {
        return {{Extended(kGoToPreset, kAutoOff)}};
    }
    Steps operator()(const PatternCommand& pattern) const {
        const bool scan = pattern.kind == PatternCommand::Kind::Scan;
        const int first_speed = scan ? kAutoScanSpeed1 : kAutoPanSpeed1;
        return {{Extended(kGoToPreset, first_speed + pattern.speed - 1)},
                {Extended(kGoToPreset, scan ? kAutoScanStart : kAutoPanStart)}};
    }
    Steps operator()(const LimitCommand& limit) const {
        return {{Extended(kSetPreset,
                          limit.side == LimitCommand::Side::Left ? kLimitOrReset : kRightLimit)}};
    }
    Steps operator()(const ResetCommand&) const { return {{Extended(kGoToPreset, kLimitOrReset)}}; }
};

std::optional<CameraCommand> ExtendedCommandOf(const CommandFrame& frame) {
    if (frame[2] != 0 || frame[4] != 0) {
        return std::nullopt;
    }
    const int argument = frame[5];
    switch (frame[3]) {
        case kSetPreset:
            return PresetCommand{PresetCommand::Action::Store, argument};
        case kClearPreset:
            return PresetCommand{PresetCommand::Action::Clear, argument};
        case kGoToPreset:
            return PresetCommand{PresetCommand::Action::Recall, argument};
        case kSetAux:
            return AuxCommand{true, argument};
        case kClearAux:
            return AuxCommand{false, argument};
        default:
            return std::nullopt;
    }
}

std::optional<CameraCommand> CommandOfLayout(const CommandFrame& frame) {
    if ((frame[3] & kExtendedBit) != 0) {
        return ExtendedCommandOf(frame);
    }
    // Camera power and the scan switch ride in command 1; they are no neutral command.
    constexpr std::uint8_t kDriveCommand1 = kFocusNear | kIrisOpen | kIrisClose;
    if ((frame[2] & ~kDriveCommand1) != 0) {
        return std::nullopt;
    }
    return DriveOfFrame(frame);
}

WireFrame PelcoDToWire(const CommandFrame& layout) {
    return layout;
}

std::optional<CommandFrame> PelcoDFromWire(const WireFrame& frame) {
    if (frame.GetProtocol() != Protocol::PelcoD || frame.size() != kFrameSize) {
        return std::nullopt;
    }
    CommandFrame command;
    std::copy(frame.begin(), frame.end(), command.begin());
    return command;
}

FrameCheck PelcoDCheck(const WireFrame& frame) {
    const std::optional<CommandFrame> command = PelcoDFromWire(frame);
    if (!command) {
        return {FrameCheck::Verdict::Wrong, 0};
    }
    const std::uint8_t expected = FrameChecksum(*command);
    return {frame[6] == expected ? FrameCheck::Verdict::Right : FrameCheck::Verdict::Wrong,
            expected};
}

std::optional<CommandFrame> PelcoPFromWire(const WireFrame& frame) {
    if (frame.GetProtocol() != Protocol::PelcoP) {
        return std::nullopt;
    }
    return pelco_p::ToPelcoDLayout(frame);
}

FrameCheck PelcoPCheck(const WireFrame& frame) {
    using Verdict = FrameCheck::Verdict;
    if (frame.GetProtocol() != Protocol::PelcoP || frame.size() != pelco_p::kFrameSize) {
        return {Verdict::Wrong, 0};
    }
    const std::uint8_t expected = pelco_p::CheckByte(frame);
    if (frame[7] == expected) {
        return {Verdict::Right, expected};
    }
    return {frame[7] == pelco_p::OlderCheckByte(frame) ? Verdict::OlderPelcoPRule : Verdict::Wrong,
            expected};
}

}  // namespace

const PelcoRow kPelcoDRow{Protocol::PelcoD, "Pelco D",       "pelco-d",    kSync, kFrameSize,
                          &PelcoDToWire,    &PelcoDFromWire, &PelcoDCheck, false};
const PelcoRow kPelcoPRow{Protocol::PelcoP, "Pelco P",           "pelco-p",
                          pelco_p::kStart,  pelco_p::kFrameSize, &pelco_p::FromPelcoDLayout,
                          &PelcoPFromWire,  &PelcoPCheck,        true};

FrameExtent PelcoCodec::ExtentAt(std::span<const std::uint8_t> bytes) const {
    if (bytes.empty() || bytes.front() != m_row.start) {
        return {};
    }
    if (bytes.size() < m_row.size) {
        return {FrameExtent::Kind::Partial, 0};
    }
    return {FrameExtent::Kind::Whole, m_row.size};
}

bool PelcoCodec::Holds(const WireFrame& frame) const {
    if (frame.GetProtocol() == Protocol::PelcoP &&
        (frame.size() != pelco_p::kFrameSize || frame[6] != pelco_p::kEnd)) {
        return false;
    }
    return Check(frame).verdict != FrameCheck::Verdict::Wrong;
}

int PelcoCodec::WireAddress(int camera, int address_base) const {
    return m_row.counts_from_base ? pelco_p::WireAddress(camera, address_base) : camera;
}

int PelcoCodec::CameraNumber(int wire_address, int address_base) const {
    return m_row.counts_from_base ? pelco_p::CameraNumber(Byte(wire_address), address_base)
                                  : wire_address;
}

std::optional<EncodedCommand> PelcoCodec::Encode(const CameraCommand& command,
                                                 int wire_address) const {
    EncodedCommand encoded;
    for (const Layout::Step& step : std::visit(Layout{Byte(wire_address)}, command)) {
        encoded.push_back({m_row.to_wire(step.frame), step.after});
    }
    return encoded;
}

std::optional<DecodedFrame> PelcoCodec::Decode(const WireFrame& frame) const {
    const std::optional<CommandFrame> layout = m_row.from_wire(frame);
    if (!layout) {
        return std::nullopt;
    }
    const std::optional<CameraCommand> command = CommandOfLayout(*layout);
    if (!command) {
        return std::nullopt;
    }
    return DecodedFrame{(*layout)[1], *command};
}

QString PelcoCodec::Describe(const WireFrame& frame, int address_base) const {
    return DescribeFrame(frame, address_base);
}

std::vector<WireFrame> PelcoCodec::PositionQueries(int wire_address) const {
    std::vector<WireFrame> queries;
    for (const pelco_position::Axis axis :
         {pelco_position::Axis::Pan, pelco_position::Axis::Tilt, pelco_position::Axis::Zoom}) {
        queries.push_back(m_row.to_wire(pelco_position::QueryFrame(Byte(wire_address), axis)));
    }
    return queries;
}

std::vector<HeardPosition> PelcoCodec::PositionsIn(std::span<const std::uint8_t> bytes) const {
    std::vector<HeardPosition> heard;
    for (; bytes.size() >= m_row.size; bytes = bytes.subspan(m_row.size)) {
        const std::optional<WireFrame> frame =
            WireFrame::FromBytes(m_row.id, bytes.first(m_row.size));
        const std::optional<CommandFrame> layout =
            frame && Holds(*frame) ? m_row.from_wire(*frame) : std::nullopt;
        if (const std::optional<HeardPosition> answer =
                layout ? pelco_position::AnswerIn(*layout) : std::nullopt) {
            heard.push_back(*answer);
        }
    }
    return heard;
}
