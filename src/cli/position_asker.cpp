#include "position_asker.h"

#include <utility>

PositionAsker::PositionAsker(const Codec& codec, int wire_address, const FrameFormat& format,
                             std::function<bool(const WireFrame&)> send)
    : m_codec(codec),
      m_wire_address(wire_address),
      m_session(codec.MakeSession(wire_address, format)),
      m_send(std::move(send)),
      m_queries(codec.PositionQueries(wire_address)) {}

bool PositionAsker::Start() {
    // The reset is not waited for: the camera answers it before the first query, which is what
    // the keypad does too.
    if (const std::optional<WireFrame> start = m_session->TakeOpening()) {
        if (!m_send(*start)) {
            return false;
        }
    }
    return SendNext();
}

bool PositionAsker::Heard(std::span<const std::uint8_t> bytes) {
    bool answered = false;
    for (const HeardPosition& heard : m_codec.PositionsIn(bytes)) {
        if (heard.wire_address == m_wire_address) {
            m_position.Take(heard.position);
            ++m_answers;
            answered = true;
        }
    }
    if (!answered || !m_in_flight) {
        return true;
    }
    m_in_flight = false;
    return SendNext();
}

bool PositionAsker::GiveUpOnQuery() {
    m_in_flight = false;
    return SendNext();
}

bool PositionAsker::SendNext() {
    if (m_next >= m_queries.size()) {
        return true;
    }
    const WireFrame& query = m_queries[m_next++];
    m_in_flight = true;
    return m_send(m_session->Seal(query).frame);
}
