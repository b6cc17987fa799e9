/*
 * Sends a camera's frames one after another, holding the next until the last is answered or given
 * up on; a stop skips the wait. Offer sends or queues, and Heard and AnswerTimeOut move the queue
 * on through SendNext. SendNow arms an answer timer, and a line's turn number tells the current
 * timer from older ones.
 */
#include "links/reply_pacing.h"

#include <algorithm>
#include <utility>

ReplyPacing::ReplyPacing(Hooks hooks) : m_hooks(std::move(hooks)) {}

bool ReplyPacing::Offer(const Route& route, const WireFrame& frame, Kind kind) {
    Line& line = m_lines[CameraOf(route)];
    line.route = route;
    if (kind == Kind::Stop) {
        // The stop overtakes everything: motions queued before it would undo it.
        std::erase_if(line.queue,
                      [](const Waiting& waiting) { return waiting.kind == Kind::Motion; });
        return SendNow(line, frame);
    }
    if (!line.in_flight) {
        return SendNow(line, frame);
    }
    // At most one motion waits: a newer one takes the older one's place. With motion A and then
    // another frame X queued, motion B leaves B, X.
    if (kind == Kind::Motion) {
        const auto queued =
            std::find_if(line.queue.begin(), line.queue.end(),
                         [](const Waiting& waiting) { return waiting.kind == Kind::Motion; });
        if (queued != line.queue.end()) {
            queued->frame = frame;
            return true;
        }
    }
    line.queue.push_back({frame, kind});
    return true;
}

bool ReplyPacing::SendNow(Line& line, const WireFrame& frame) {
    const std::optional<Sent> sent = m_hooks.send(line.route, frame);
    if (!sent) {
        return false;
    }
    line.in_flight = sent;
    line.sends = 1;
    WatchAnswer(line);
    return true;
}

// A frame that cannot be sent is dropped and the next is tried, since no answer would come to move
// the queue on.
bool ReplyPacing::SendNext(Line& line) {
    line.in_flight.reset();
    while (!line.queue.empty()) {
        const Waiting next = line.queue.front();
        line.queue.pop_front();
        if (SendNow(line, next.frame)) {
            return true;
        }
    }
    return false;
}

void ReplyPacing::WatchAnswer(Line& line) {
    // Timers are outdated, not cancelled: if a stop goes out as turn 6, the timer for turn 5 finds
    // 6 and does nothing.
    const std::uint64_t turn = ++line.turn;
    const Camera camera = CameraOf(line.route);
    m_hooks.after(kAnswerTime, [this, camera, turn] { AnswerTimeOut(camera, turn); });
}

void ReplyPacing::AnswerTimeOut(const Camera& camera, std::uint64_t turn) {
    const auto found = m_lines.find(camera);
    if (found == m_lines.end() || found->second.turn != turn || !found->second.in_flight) {
        return;  // answered meanwhile, or forgotten
    }
    Line& line = found->second;
    // The first silence repeats the frame once; the second gives it up, so that a mute camera does
    // not hold its queue.
    if (line.sends == 1) {
        line.sends = 2;
        m_hooks.resend(line.route, line.in_flight->frame);
        WatchAnswer(line);
        return;
    }
    if (!line.silent) {
        line.silent = true;
        m_hooks.answering(line.route, false);
    }
    SendNext(line);
}

bool ReplyPacing::Answers(const Line& line, const HeardReply& reply) const {
    if (!line.in_flight) {
        return false;
    }
    if (reply.sequence) {
        // Numbered: the answer names the message it answers.
        return reply.sequence == line.in_flight->sequence;
    }
    // Unnumbered: the first ACK or error after a message is its answer; a completion may belong
    // to the message before.
    return reply.kind != HeardReply::Kind::Done;
}

void ReplyPacing::Heard(const Route& route, const HeardReply& reply) {
    // Cameras can share an endpoint, so the address in the reply picks the line, not the one in
    // the given route.
    Route from = route;
    from.wire_address = reply.wire_address;
    const auto found = m_lines.find(CameraOf(from));
    if (found == m_lines.end()) {
        return;
    }
    Line& line = found->second;
    if (line.silent) {
        line.silent = false;
        m_hooks.answering(line.route, true);
    }
    if (reply.kind == HeardReply::Kind::NumberingReset) {
        return;
    }
    if (reply.kind == HeardReply::Kind::NumberingWrong) {
        // The numbering starts again, and the message in flight goes again under it.
        m_hooks.restart_numbering(line.route);
        if (line.in_flight) {
            // A copy, because SendNow overwrites in_flight.
            const WireFrame again = line.in_flight->frame;
            SendNow(line, again);
        }
        return;
    }
    if (Answers(line, reply)) {
        SendNext(line);
    }
}

bool ReplyPacing::IsSilent(const Route& route) const {
    const auto found = m_lines.find(CameraOf(route));
    return found != m_lines.end() && found->second.silent;
}

// Only endpoint and port are compared, so the wire address is that of the first line found; Heard
// replaces it with the reply's.
std::optional<Route> ReplyPacing::RouteAt(NetworkAddress endpoint, std::uint16_t port) const {
    for (const auto& [camera, line] : m_lines) {
        if (line.route.endpoint == endpoint && line.route.port == port) {
            return line.route;
        }
    }
    return std::nullopt;
}

void ReplyPacing::Forget() {
    m_lines.clear();
}

bool ReplyPacing::Waits(const Route& route) const {
    const auto line = m_lines.find(CameraOf(route));
    return line != m_lines.end() && (line->second.in_flight || !line->second.queue.empty());
}
