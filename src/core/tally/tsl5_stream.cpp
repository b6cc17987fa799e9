#include "tally/tsl5_stream.h"

#include "tally/tsl5_packet.h"

namespace {

constexpr std::uint8_t kDle = 0xFE;
constexpr std::uint8_t kStx = 0x02;

}  // namespace

std::vector<TslRead> Tsl5Stream::Take(std::span<const std::uint8_t> bytes) {
    std::vector<TslRead> reads;
    for (const std::uint8_t byte : bytes) {
        Byte(byte, reads);
    }
    return reads;
}

void Tsl5Stream::Byte(std::uint8_t byte, std::vector<TslRead>& reads) {
    switch (m_state) {
        case State::Hunting:
            if (byte == kDle) {
                m_state = State::HuntingAfterDle;
            } else {
                ++m_skipped;
            }
            return;
        case State::HuntingAfterDle:
            if (byte == kStx) {
                if (m_skipped > 0 && !m_after_refusal) {
                    Refuse(QStringLiteral("%1 bytes outside any TSL 5.0 packet").arg(m_skipped),
                           reads);
                }
                m_packet.clear();
                m_skipped = 0;
                m_after_refusal = false;
                m_state = State::InPacket;
                return;
            }
            // The DLE before was no start; this byte may be the DLE of the next.
            ++m_skipped;
            if (byte != kDle) {
                ++m_skipped;
                m_state = State::Hunting;
            }
            return;
        case State::InPacket:
            if (byte == kDle) {
                m_state = State::InPacketAfterDle;
            } else {
                Data(byte, reads);
            }
            return;
        case State::InPacketAfterDle:
            if (byte == kDle) {
                m_state = State::InPacket;
                Data(kDle, reads);
                return;
            }
            if (byte == kStx) {
                Refuse(QStringLiteral("TSL 5.0 packet cut short after %1 bytes by the next one")
                           .arg(m_packet.size()),
                       reads);
                m_packet.clear();
                m_after_refusal = false;
                m_state = State::InPacket;
                return;
            }
            Refuse(QStringLiteral("TSL 5.0 packet with a lone DLE before 0x%1")
                       .arg(byte, 2, 16, QLatin1Char('0')),
                   reads);
            m_state = State::Hunting;
            return;
    }
}

void Tsl5Stream::Data(std::uint8_t byte, std::vector<TslRead>& reads) {
    m_packet.push_back(byte);
    if (m_packet.size() < 2) {
        return;
    }
    const std::size_t whole =
        (static_cast<std::size_t>(m_packet[0]) | (static_cast<std::size_t>(m_packet[1]) << 8)) + 2;
    if (whole > tsl5::kLongestPacket) {
        Refuse(QStringLiteral("TSL 5.0 packet says it has %1 bytes: longer than the %2 allowed")
                   .arg(whole)
                   .arg(tsl5::kLongestPacket),
               reads);
        m_state = State::Hunting;
        return;
    }
    if (m_packet.size() == whole) {
        reads.push_back(tsl5::ReadPacket(m_packet));
        m_packet.clear();
        m_state = State::Hunting;
    }
}

void Tsl5Stream::Refuse(const QString& why, std::vector<TslRead>& reads) {
    reads.push_back(TslRead::Refusal(why));
    m_skipped = 0;
    m_after_refusal = true;
}
