#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "codec/codec_session.h"

// Asks one camera where it points, as a half-duplex line needs: the protocol's queries one at a
// time, each only once the answer to the one before came back or its wait ran out (a camera may
// lack one of them), and over a numbering protocol the numbering's reset first. Only answers from
// the wire address asked count.
class PositionAsker {
public:
    // send puts a frame on the link; false when the link refused it.
    PositionAsker(const Codec& codec, int wire_address, const FrameFormat& format,
                  std::function<bool(const WireFrame&)> send);

    // Sends the first query (after the reset where there is one); false when the link refused.
    bool Start();
    // Bytes the camera side sent back: one datagram, or one frame off a serial line. An answer
    // from the camera asked sends the next query; false when the link refused it.
    bool Heard(std::span<const std::uint8_t> bytes);
    // The query in flight went unanswered: the next one goes; false when the link refused it.
    bool GiveUpOnQuery();

    // Every query was answered or given up on.
    bool Done() const { return m_next >= m_queries.size() && !m_in_flight; }
    bool AnyAnswer() const { return m_answers > 0; }
    std::size_t QueryCount() const { return m_queries.size(); }
    // What the answers told so far.
    const CameraPosition& Position() const { return m_position; }

private:
    bool SendNext();

    const Codec& m_codec;
    int m_wire_address;
    // The camera's conversation, as the keypad has it: the numbering where there is one.
    std::unique_ptr<CodecSession> m_session;
    std::function<bool(const WireFrame&)> m_send;
    std::vector<WireFrame> m_queries;
    std::size_t m_next = 0;
    bool m_in_flight = false;
    int m_answers = 0;
    CameraPosition m_position;
};
