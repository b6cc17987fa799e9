#include "position/position_watch.h"

#include <utility>

PositionWatch::PositionWatch(Hooks hooks) : m_hooks(std::move(hooks)) {}

void PositionWatch::Watch(int camera, const Route& route, std::vector<WireFrame> queries,
                          bool allowed, bool anew) {
    const bool same = !anew && camera == m_camera && route == m_route;
    m_camera = camera;
    m_route = route;
    m_queries = std::move(queries);
    m_allowed = allowed;
    ++m_watch_turn;
    m_polling = false;
    m_in_flight = false;
    if (same) {
        // Settings put to use again: what is known stands, and the asking goes on if it may.
        StartPolling();
        return;
    }
    m_commanded = false;
    m_answered = false;
    m_given_up = false;
    m_next = 0;
    if (m_known.preset || !(m_known.position == CameraPosition{})) {
        m_known = {};
        Tell();
    }
}

void PositionWatch::Commanded(int camera) {
    if (camera == m_camera) {
        m_commanded = true;
        StartPolling();
    }
}

void PositionWatch::StartPolling() {
    if (m_commanded && !m_polling && m_allowed && !m_queries.empty()) {
        m_polling = true;
        Poll();
    }
}

void PositionWatch::Poll() {
    const std::uint64_t turn = m_watch_turn;
    m_hooks.after(m_period, [this, turn] {
        if (turn == m_watch_turn) {
            Poll();
        }
    });
    if (!m_in_flight && !m_given_up) {
        m_next = 0;
        Ask();
    }
}

void PositionWatch::Ask() {
    if (m_next >= m_queries.size()) {
        return;  // the round is over
    }
    if (m_hooks.busy(m_route)) {
        // The operator's frame goes first; the query a moment after the line is free.
        const std::uint64_t turn = m_watch_turn;
        m_hooks.after(kYieldTime, [this, turn] {
            if (turn == m_watch_turn && !m_in_flight) {
                Ask();
            }
        });
        return;
    }
    if (!m_hooks.send(m_route, m_queries[m_next])) {
        return;
    }
    m_in_flight = true;
    const std::uint64_t turn = ++m_query_turn;
    m_hooks.after(kAnswerTime, [this, turn] { AnswerLate(turn); });
}

void PositionWatch::AnswerLate(std::uint64_t turn) {
    if (turn != m_query_turn || !m_in_flight) {
        return;
    }
    m_in_flight = false;
    if (!m_answered) {
        m_given_up = true;
    }
}

void PositionWatch::Heard(const Route& from, const HeardPosition& heard) {
    if (m_camera == 0 || from.transport != m_route.transport ||
        heard.wire_address != m_route.wire_address ||
        (from.transport != TransportKind::Serial && from.endpoint != m_route.endpoint)) {
        return;
    }
    m_answered = true;
    m_given_up = false;
    const CameraPosition before = m_known.position;
    m_known.position.Take(heard.position);
    if (m_in_flight) {
        // The queries of a round go one after the other, each once the one before is answered.
        m_in_flight = false;
        ++m_next;
        Ask();
    }
    if (!(before == m_known.position)) {
        Tell();
    }
}

void PositionWatch::WentToPreset(int camera, int preset) {
    if (camera == m_camera && m_known.preset != preset) {
        m_known.preset = preset;
        Tell();
    }
}

void PositionWatch::Moved(int camera) {
    if (camera == m_camera && m_known.preset) {
        m_known.preset.reset();
        Tell();
    }
}

void PositionWatch::Tell() {
    if (m_hooks.changed) {
        m_hooks.changed();
    }
}
