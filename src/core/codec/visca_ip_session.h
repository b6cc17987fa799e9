#pragma once

#include <cstdint>

#include "codec/visca_session.h"

// A VISCA-over-IP camera's numbering: the first message after a reset carries 1 (or 0, for
// cameras that count from there), each one after it the next number. The reset itself goes
// before the first message and again whenever the camera says a number was wrong.
class ViscaIpSession final : public ViscaSession {
public:
    ViscaIpSession(const Codec& codec, int wire_address, const FrameFormat& format)
        : ViscaSession(codec, wire_address, format) {}

    std::optional<WireFrame> TakeOpening() override;
    SealedFrame Seal(const WireFrame& frame) override;
    void NumberingRefused(std::optional<std::uint32_t> sequence) override;

private:
    bool m_reset_owed = true;
    std::uint32_t m_first = 1;
    std::uint32_t m_next = 1;
};
