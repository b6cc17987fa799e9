#include "tally/tsl5_packet.h"

namespace tsl5 {

namespace {

constexpr std::size_t kHeaderSize = 6;   // PBC, VER, FLAGS, SCREEN
constexpr std::size_t kMessageHead = 6;  // INDEX, CONTROL, LENGTH
constexpr std::uint8_t kUnicodeFlag = 0x01;
constexpr std::uint8_t kScreenControlFlag = 0x02;
constexpr unsigned kControlData = 0x8000;

enum Lamp : unsigned { kOff = 0, kRed = 1, kGreen = 2, kAmber = 3 };

unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<unsigned>(bytes[at]) | (static_cast<unsigned>(bytes[at + 1]) << 8);
}

Tally TallyOfControl(unsigned control) {
    bool program = false;
    bool preview = false;
    for (const int shift : {0, 2, 4}) {
        const unsigned lamp = (control >> shift) & 0x3;
        program = program || lamp == kRed || lamp == kAmber;
        preview = preview || lamp == kGreen || lamp == kAmber;
    }
    if (program) {
        return Tally::Program;
    }
    return preview ? Tally::Preview : Tally::None;
}

QString TextOf(std::span<const std::uint8_t> bytes, bool unicode) {
    if (unicode) {
        QString text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            text.append(QChar(static_cast<char16_t>(Word(bytes, i))));
        }
        return text.trimmed();
    }
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()))
        .trimmed();
}

}  // namespace

TslRead ReadPacket(std::span<const std::uint8_t> packet) {
    if (packet.size() < kHeaderSize) {
        return TslRead::Refusal(
            QStringLiteral("TSL 5.0 packet of %1 bytes: shorter than its header")
                .arg(packet.size()));
    }
    if (packet.size() > kLongestPacket) {
        return TslRead::Refusal(
            QStringLiteral("TSL 5.0 packet of %1 bytes: longer than the %2 allowed")
                .arg(packet.size())
                .arg(kLongestPacket));
    }
    const std::size_t count = Word(packet, 0);
    if (count + 2 != packet.size()) {
        return TslRead::Refusal(QStringLiteral("TSL 5.0 packet of %1 bytes says it has %2")
                                    .arg(packet.size())
                                    .arg(count + 2));
    }
    const std::uint8_t flags = packet[3];
    TslRead read;
    if ((flags & kScreenControlFlag) != 0) {
        return read;
    }
    const bool unicode = (flags & kUnicodeFlag) != 0;
    std::size_t at = kHeaderSize;
    while (at < packet.size()) {
        if (packet.size() - at < kMessageHead) {
            return TslRead::Refusal(
                QStringLiteral("TSL 5.0 display message cut short at byte %1").arg(at));
        }
        const unsigned index = Word(packet, at);
        const unsigned control = Word(packet, at + 2);
        const std::size_t length = Word(packet, at + 4);
        at += kMessageHead;
        if (packet.size() - at < length) {
            return TslRead::Refusal(QStringLiteral("TSL 5.0 display %1: %2 bytes of text, %3 left")
                                        .arg(index)
                                        .arg(length)
                                        .arg(packet.size() - at));
        }
        // Control data instead of text is for the display itself and says nothing of the tally.
        if ((control & kControlData) == 0) {
            DisplayTally display;
            display.index = static_cast<int>(index);
            display.broadcast = index == kBroadcastIndex;
            display.tally = TallyOfControl(control);
            display.text = TextOf(packet.subspan(at, length), unicode);
            read.displays.push_back(display);
        }
        at += length;
    }
    return read;
}

}  // namespace tsl5
