#include "tally/tsl31_packet.h"

namespace tsl31 {

namespace {

constexpr std::uint8_t kHeaderBit = 0x80;
constexpr std::uint8_t kControlClearBit = 0x80;
constexpr std::uint8_t kProgramBit = 0x01;
constexpr std::uint8_t kPreviewBit = 0x02;
constexpr std::size_t kTextSize = 16;

QString TextOf(std::span<const std::uint8_t> bytes) {
    QString text;
    for (const std::uint8_t byte : bytes) {
        // Senders pad with spaces or with zeros; anything unprintable is shown as a space.
        text.append(byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar(u' '));
    }
    return text.trimmed();
}

}  // namespace

TslRead ReadPacket(std::span<const std::uint8_t> datagram) {
    if (datagram.empty() || datagram.size() % kMessageSize != 0) {
        return TslRead::Refusal(
            QStringLiteral("TSL 3.1 datagram of %1 bytes: not a whole number of %2-byte messages")
                .arg(datagram.size())
                .arg(kMessageSize));
    }
    TslRead read;
    for (std::size_t at = 0; at < datagram.size(); at += kMessageSize) {
        const std::uint8_t header = datagram[at];
        const std::uint8_t control = datagram[at + 1];
        if ((header & kHeaderBit) == 0 || header == 0xFF) {
            return TslRead::Refusal(
                QStringLiteral("TSL 3.1 message at byte %1: header 0x%2 is no display address")
                    .arg(at)
                    .arg(header, 2, 16, QLatin1Char('0')));
        }
        if ((control & kControlClearBit) != 0) {
            return TslRead::Refusal(
                QStringLiteral("TSL 3.1 message at byte %1: control 0x%2 has bit 7 set")
                    .arg(at)
                    .arg(control, 2, 16, QLatin1Char('0')));
        }
        DisplayTally display;
        display.index = header - kHeaderBit;
        display.tally = (control & kProgramBit) != 0   ? Tally::Program
                        : (control & kPreviewBit) != 0 ? Tally::Preview
                                                       : Tally::None;
        display.text = TextOf(datagram.subspan(at + 2, kTextSize));
        read.displays.push_back(display);
    }
    return read;
}

}  // namespace tsl31
