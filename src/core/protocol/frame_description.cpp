#include "protocol/frame_description.h"

#include <QStringList>

namespace {

QString Hex(std::uint8_t byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString RawCommand(const CommandFrame& frame) {
    return QStringLiteral("unknown command %1 %2 %3 %4")
        .arg(Hex(frame[2]), Hex(frame[3]), Hex(frame[4]), Hex(frame[5]));
}

// Extended commands: command 1 zero, an odd command 2, the argument in data 2.
QString DescribeExtended(const CommandFrame& frame) {
    if (frame[2] != 0 || frame[4] != 0) {
        return RawCommand(frame);
    }
    const unsigned argument = frame[5];
    switch (frame[3]) {
        case 0x03:
            return QStringLiteral("set preset %1").arg(argument);
        case 0x05:
            return QStringLiteral("clear preset %1").arg(argument);
        case 0x07:
            return QStringLiteral("go to preset %1").arg(argument);
        case 0x09:
            return QStringLiteral("set aux %1").arg(argument);
        case 0x0B:
            return QStringLiteral("clear aux %1").arg(argument);
        default:
            return RawCommand(frame);
    }
}

// Standard commands: one bit per motion in command 1 and command 2, speeds in the data bytes.
QString DescribeStandard(const CommandFrame& frame) {
    const std::uint8_t command1 = frame[2];
    const std::uint8_t command2 = frame[3];
    constexpr std::uint8_t kKnownCommand1 = 0x01 | 0x02 | 0x04;
    if ((command1 & ~kKnownCommand1) != 0) {
        return RawCommand(frame);
    }
    QStringList actions;
    const bool pan = (command2 & (0x02 | 0x04)) != 0;
    const bool tilt = (command2 & (0x08 | 0x10)) != 0;
    if (command2 & 0x04)
        actions << QStringLiteral("pan left");
    if (command2 & 0x02)
        actions << QStringLiteral("pan right");
    if (command2 & 0x08)
        actions << QStringLiteral("tilt up");
    if (command2 & 0x10)
        actions << QStringLiteral("tilt down");
    if (command2 & 0x20)
        actions << QStringLiteral("zoom tele");
    if (command2 & 0x40)
        actions << QStringLiteral("zoom wide");
    if (command2 & 0x80)
        actions << QStringLiteral("focus far");
    if (command1 & 0x01)
        actions << QStringLiteral("focus near");
    if (command1 & 0x02)
        actions << QStringLiteral("iris open");
    if (command1 & 0x04)
        actions << QStringLiteral("iris close");
    if (actions.isEmpty()) {
        if (frame[4] != 0 || frame[5] != 0) {
            return RawCommand(frame);
        }
        return QStringLiteral("stop");
    }
    QString text = actions.join(QStringLiteral(" + "));
    if (pan) {
        text += QStringLiteral(", pan speed %1").arg(unsigned{frame[4]});
    }
    if (tilt) {
        text += QStringLiteral(", tilt speed %1").arg(unsigned{frame[5]});
    }
    return text;
}

}  // namespace

FrameScan ScanFrames(std::span<const std::uint8_t> bytes) {
    FrameScan scan;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != kSyncByte) {
            ++scan.skipped_bytes;
            ++i;
            continue;
        }
        if (bytes.size() - i < std::tuple_size_v<CommandFrame>) {
            scan.trailing_bytes = bytes.size() - i;
            break;
        }
        CommandFrame frame;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), frame.size(), frame.begin());
        scan.frames.push_back(frame);
        i += frame.size();
    }
    return scan;
}

QString DescribeFrame(const CommandFrame& frame) {
    const bool extended = (frame[3] & 0x01) != 0;
    return QStringLiteral("address %1: %2")
        .arg(unsigned{frame[1]})
        .arg(extended ? DescribeExtended(frame) : DescribeStandard(frame));
}

QString FrameToHex(const CommandFrame& frame) {
    QStringList bytes;
    for (std::uint8_t byte : frame) {
        bytes << Hex(byte);
    }
    return bytes.join(QLatin1Char(' '));
}

QString FrameReport(const CommandFrame& frame) {
    QString line = FrameToHex(frame) + QStringLiteral("  ") + DescribeFrame(frame);
    const std::uint8_t checksum = FrameChecksum(frame);
    if (checksum != frame[6]) {
        line += QStringLiteral("  [bad checksum, expected %1]").arg(Hex(checksum));
    }
    return line;
}
