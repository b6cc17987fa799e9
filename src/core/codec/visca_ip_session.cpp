#include "codec/visca_ip_session.h"

#include "codec/visca_ip_header.h"

std::optional<WireFrame> ViscaIpSession::TakeOpening() {
    if (!m_reset_owed) {
        return std::nullopt;
    }
    m_reset_owed = false;
    m_next = m_first;
    return WireFrame::FromBytes(GetCodec().Id(),
                                visca::ControlDatagram(visca::Control::SequenceReset));
}

SealedFrame ViscaIpSession::Seal(const WireFrame& frame) {
    const std::uint32_t number = m_next++;
    return {GetCodec().Numbered(frame, number).value_or(frame), number};
}

void ViscaIpSession::NumberingRefused(std::optional<std::uint32_t> sequence) {
    // Refused on the first number after the reset: this camera counts from the other end.
    if (sequence && *sequence == m_first && m_next == m_first + 1) {
        m_first = m_first == 1 ? 0 : 1;
    }
    m_reset_owed = true;
}
