#include "settings/inet_address.h"

#include <array>
#include <optional>

#include <QtEndian>

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

int DigitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    return value < base ? value : -1;
}

// Reads one part at position i in C notation; nullopt when no digit is there or it overflows
// 32 bits.
std::optional<std::uint32_t> ReadPart(const QString& text, qsizetype& i) {
    const qsizetype n = text.size();
    if (i >= n || DigitValue(text[i].unicode(), 10) < 0) {
        return std::nullopt;
    }
    int base = 10;
    if (text[i] == u'0') {
        base = 8;
        ++i;
        if (i < n && (text[i] == u'x' || text[i] == u'X')) {
            base = 16;
            ++i;
        }
    }
    std::uint64_t value = 0;
    while (i < n) {
        const int digit = DigitValue(text[i].unicode(), base);
        if (digit < 0) {
            break;
        }
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull) {
            return std::nullopt;
        }
        ++i;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

NetworkAddress InetAddr(const QString& text) {
    std::array<std::uint32_t, 4> parts{};
    int count = 0;
    qsizetype i = 0;
    for (;;) {
        const std::optional<std::uint32_t> part = ReadPart(text, i);
        if (!part) {
            return kInvalidInetAddress;
        }
        parts[static_cast<std::size_t>(count++)] = *part;
        if (i < text.size() && text[i] == u'.' && count < 4) {
            ++i;
            continue;
        }
        break;
    }
    if (i < text.size() && !IsSpace(text[i].unicode())) {
        return kInvalidInetAddress;
    }

    // With fewer than four parts the last one fills all remaining bytes.
    std::uint32_t host = 0;
    for (int k = 0; k < count - 1; ++k) {
        if (parts[static_cast<std::size_t>(k)] > 0xFF) {
            return kInvalidInetAddress;
        }
        host |= parts[static_cast<std::size_t>(k)] << (24 - 8 * k);
    }
    const std::uint32_t last = parts[static_cast<std::size_t>(count - 1)];
    const int last_bits = 8 * (5 - count);
    if (last_bits < 32 && last >= (1ull << last_bits)) {
        return kInvalidInetAddress;
    }
    host |= last;
    return SwapAddressBytes(host);
}

QString InetNtoa(NetworkAddress address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 24) & 0xFF);
}

std::uint32_t SwapAddressBytes(std::uint32_t address) {
    // Always a swap: the network form is fixed by the stored settings, not by this machine's byte
    // order, so qToBigEndian (a no-op on a big-endian machine) would be wrong here.
    return qbswap(address);
}
