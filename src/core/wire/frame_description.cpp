#include "wire/frame_description.h"

#include <QByteArray>
#include <QStringList>

#include "codec/pelco_position.h"

#include "codec/codec_table.h"
#include "pelco/pelco_d.h"
#include "pelco/pelco_p.h"
#include "protocol/frame_format.h"
#include "reception/frame_search.h"

namespace {

using namespace pelco_d;

QString Hex(std::uint8_t byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString RawCommand(const CommandFrame& frame) {
    return QStringLiteral("unknown command %1 %2 %3 %4")
        .arg(Hex(frame[2]), Hex(frame[3]), Hex(frame[4]), Hex(frame[5]));
}

// Extended commands: command 1 zero, an odd command 2, the argument in data 2.
QString DescribeExtended(const CommandFrame& frame) {
    if (const std::optional<QString> position = pelco_position::Describe(frame)) {
        return *position;
    }
    if (frame[2] != 0 || frame[4] != 0) {
        return RawCommand(frame);
    }
    const unsigned argument = frame[5];
    switch (frame[3]) {
        case kSetPreset:
            return QStringLiteral("set preset %1").arg(argument);
        case kClearPreset:
            return QStringLiteral("clear preset %1").arg(argument);
        case kGoToPreset:
            return QStringLiteral("go to preset %1").arg(argument);
        case kSetAux:
            return QStringLiteral("set aux %1").arg(argument);
        case kClearAux:
            return QStringLiteral("clear aux %1").arg(argument);
        default:
            return RawCommand(frame);
    }
}

// Each motion bit and its words, in the order they are told.
struct MotionWords {
    int command;  // 1 or 2
    std::uint8_t bit;
    const char* words;
};
constexpr MotionWords kMotionWords[] = {
    {2, kPanLeft, "pan left"},     {2, kPanRight, "pan right"},   {2, kTiltUp, "tilt up"},
    {2, kTiltDown, "tilt down"},   {2, kZoomTele, "zoom tele"},   {2, kZoomWide, "zoom wide"},
    {2, kFocusFar, "focus far"},   {1, kFocusNear, "focus near"}, {1, kIrisOpen, "iris open"},
    {1, kIrisClose, "iris close"},
};

// Standard commands: one bit per motion in command 1 and command 2, speeds in the data bytes.
QString DescribeStandard(const CommandFrame& frame) {
    const std::uint8_t command1 = frame[2];
    const std::uint8_t command2 = frame[3];
    constexpr std::uint8_t kKnownCommand1 = kFocusNear | kIrisOpen | kIrisClose;
    if ((command1 & ~kKnownCommand1) != 0) {
        return RawCommand(frame);
    }
    QStringList actions;
    for (const MotionWords& motion : kMotionWords) {
        if (((motion.command == 1 ? command1 : command2) & motion.bit) != 0) {
            actions << QLatin1String(motion.words);
        }
    }
    if (actions.isEmpty()) {
        if (frame[4] != 0 || frame[5] != 0) {
            return RawCommand(frame);
        }
        return QStringLiteral("stop");
    }
    QString text = actions.join(QStringLiteral(" + "));
    if ((command2 & (kPanLeft | kPanRight)) != 0) {
        text += QStringLiteral(", pan speed %1").arg(unsigned{frame[4]});
    }
    if ((command2 & (kTiltUp | kTiltDown)) != 0) {
        text += QStringLiteral(", tilt speed %1").arg(unsigned{frame[5]});
    }
    return text;
}

}  // namespace

std::vector<WireFrame> FrameScan::Frames() const {
    std::vector<WireFrame> frames;
    for (const ScannedFrame& scanned : found) {
        if (scanned.holds) {
            frames.push_back(scanned.frame);
        }
    }
    return frames;
}

FrameScan ScanFrames(std::span<const std::uint8_t> bytes, Protocols protocols) {
    FrameScan scan;
    std::size_t at = 0;
    for (;;) {
        const FrameSearch search = SearchFrame(bytes.subspan(at), protocols);
        const std::size_t offset = at + search.offset;
        switch (search.found) {
            case FrameSearch::Found::Frame:
                scan.skipped_bytes += search.offset;
                scan.found.push_back({offset, search.frame, true});
                at = offset + search.frame.size();
                break;
            case FrameSearch::Found::BadCandidate:
                scan.skipped_bytes += search.offset + 1;
                scan.found.push_back({offset, search.frame, false});
                at = offset + 1;
                break;
            case FrameSearch::Found::Partial:
                scan.skipped_bytes += search.offset;
                scan.trailing_bytes = bytes.size() - offset;
                return scan;
            case FrameSearch::Found::Nothing:
                scan.skipped_bytes += bytes.size() - at;
                return scan;
        }
    }
}

QString DescribeCommand(const CommandFrame& frame) {
    const bool extended = (frame[3] & kExtendedBit) != 0;
    return QStringLiteral("address %1: %2")
        .arg(unsigned{frame[1]})
        .arg(extended ? DescribeExtended(frame) : DescribeStandard(frame));
}

QString DescribeFrame(const WireFrame& frame, int pelco_p_address_base) {
    const std::optional<CommandFrame> command = CommandOf(frame, pelco_p_address_base);
    if (!command) {
        return QStringLiteral("not a whole frame");
    }
    if (frame.GetProtocol() == Protocol::PelcoD) {
        return DescribeCommand(*command);
    }
    const QString words = DescribeCommand(*command);
    // The command's own words without its "address N: ".
    const QString action = words.mid(words.indexOf(QLatin1Char(':')) + 2);
    return QStringLiteral("Pelco P camera %1 (address %2): %3")
        .arg(unsigned{(*command)[1]})
        .arg(unsigned{frame[1]})
        .arg(action);
}

QString FrameToHex(std::span<const std::uint8_t> bytes) {
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<qsizetype>(bytes.size()))
                                   .toHex(' ')
                                   .toUpper());
}

QString FrameReport(const WireFrame& frame, int pelco_p_address_base) {
    if (frame.GetProtocol() == Protocol::PelcoP && frame.size() == pelco_p::kFrameSize &&
        frame[6] != pelco_p::kEnd) {
        return FrameToHex(frame) +
               QStringLiteral("  not a Pelco P frame: byte 7 is %1, not the end byte %2")
                   .arg(Hex(frame[6]), Hex(pelco_p::kEnd));
    }
    const Codec& codec = CodecFor(frame.GetProtocol());
    QString line =
        FrameToHex(frame) + QStringLiteral("  ") + codec.Describe(frame, pelco_p_address_base);
    const FrameCheck check = codec.Check(frame);
    switch (check.verdict) {
        case FrameCheck::Verdict::Right:
            break;
        case FrameCheck::Verdict::OlderPelcoPRule:
            line += QStringLiteral("  [check byte by the older rule: XOR of bytes 2 to 6]");
            break;
        case FrameCheck::Verdict::Wrong:
            switch (frame.GetProtocol()) {
                case Protocol::PelcoP:
                    line +=
                        QStringLiteral("  [bad check byte, expected %1]").arg(Hex(check.expected));
                    break;
                case Protocol::PelcoD:
                    line +=
                        QStringLiteral("  [bad checksum, expected %1]").arg(Hex(check.expected));
                    break;
                case Protocol::Visca:
                case Protocol::ViscaOverIp:
                    line += QStringLiteral("  [not a whole VISCA message]");
                    break;
                case Protocol::Onvif:
                    break;  // no frames: its exchanges are described as requests
            }
            break;
    }
    return line;
}
