#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "codec/camera_position.h"
#include "exchange/camera_conversation.h"
#include "exchange/exchange_result.h"
#include "links/transport.h"
#include "timing/scheduler.h"
#include "wire/wire_event.h"

// Every message to a camera goes through here, and ends with a result: for a camera that answers
// every message (VISCA) when it answered, refused, or did not answer in time; for a line that never
// answers (Pelco) when the line carried it; and whenever the link could not. Answering cameras get
// one message at a time, each after the answer to the one before, in the order of their queue
// (message_queue.h), except a stop, which goes at once beside the one in flight. Every message is
// sealed by its camera's session as it leaves, so a message sent again carries a fresh number.
//
// Answers are matched by their number where the protocol numbers messages and the number is one
// of ours; a camera that answers with numbers of its own, or from another port of its host, is
// matched by order, so that it is driven at its own pace. A camera that says a number was wrong
// gets its numbering reset, at most a few times a second, and the message again; one that has not
// answered for a while counts as silent until it has answered again for a while.
//
// A camera whose session carries commands itself (ONVIF: each command is HTTP exchanges the
// session makes, a held drive renewed by it) gets each command whole, in the same queue by the
// same rules, one at a time and a stop beside the one in flight; its result is the session's. The
// session's requests go out on the route's transport as messages of their own and are told on the
// wire tap as exchanges.
class CameraExchanges {
public:
    using Clock = std::chrono::steady_clock;
    // A message unanswered this long is sent once more, or given up as timed out; a camera learnt
    // to be slower gets twice its own time, up to the longest.
    static constexpr std::chrono::milliseconds kAnswerTime{1000};
    static constexpr std::chrono::milliseconds kLongestAnswerTime{4000};
    // A stop is given up sooner, and sent again by its owner, so that it gets through soon after
    // a network cut mends; between these bounds, twice the camera's own time.
    static constexpr std::chrono::milliseconds kShortestStopTime{300};
    // Silent after this long without an answer while something waits; answering again after
    // answers for this long.
    static constexpr std::chrono::milliseconds kSilenceTime{2000};
    // Resets of the numbering allowed in a second; past them each waits longer (up to the last
    // step) before it goes.
    static constexpr int kResetsPerSecond = 3;
    static constexpr std::chrono::milliseconds kResetBackoff[] = {
        std::chrono::milliseconds{250}, std::chrono::milliseconds{500},
        std::chrono::milliseconds{1000}, std::chrono::milliseconds{2000}};

    struct Hooks {
        // The transport of each kind.
        std::function<Transport&(TransportKind)> transport;
        // The time now (the steady clock unless a test moves it).
        std::function<Clock::time_point()> now;
        // Every result, with the message it is for. A message that timed out may still be
        // answered late: its Done follows then.
        std::function<void(const OutgoingMessage&, const ExchangeResult&)> result;
        // A camera went silent (false) or answers again (true).
        std::function<void(int camera, const Route&, bool answering)> answering;
        // A camera keeps refusing its numbers: told once until it takes them again.
        std::function<void(int camera, const Route&, bool refusing)> numbering;
        // What answers to a position query say, with the route they came back on.
        std::function<void(const Route&, const HeardPosition&)> positions;
        // What a camera's session needs beyond its route (a login's user, password, profile and
        // pin), for the protocols whose sessions log in.
        std::function<CameraAccess(int camera, const Route&)> access;
    };

    CameraExchanges(Hooks hooks, const WireTap& tap);

    // Runs work later from the window's loop, on the clock given (the steady clock when none).
    // Until given, nothing is paced (a tool that sends and leaves) and every message ends when
    // its link carried it.
    void PaceWith(Scheduler after, std::function<Clock::time_point()> now = {}) {
        m_after = std::move(after);
        if (now) {
            m_hooks.now = std::move(now);
        }
    }

    // Sends a message to its camera; its result comes through the result hook, at once or
    // later. The id given it here, which grows with every message.
    std::uint64_t Send(OutgoingMessage message);
    // The camera's conversation in its protocol, made at its first message (codec_session.h):
    // the owner encodes through it, so that what the protocol leaves to the sender to remember
    // is remembered.
    CodecSession& SessionFor(int camera, const Route& route) {
        return *ConversationFor(camera, route).session;
    }
    // The id the next message sent will be given.
    std::uint64_t NextId() const { return m_next_id + 1; }
    // A query that asks where the camera points: sealed like any message but past the pacing (a
    // camera answers a query at once, whatever it does); false when the link did not take it.
    bool SendQuery(int camera, const Route& route, const WireFrame& query);
    // A frame for every camera on the route's line (a chain's set-up), sent as it is.
    bool SendToLine(const Route& route, const WireFrame& frame);

    // What a transport heard from a camera.
    void Heard(TransportKind transport, const Endpoint& from, std::span<const std::uint8_t> bytes);
    // An answer a camera on the serial line sent (a VISCA chain), as the line's reader framed it.
    void HeardOnSerial(const WireFrame& frame);
    // What became of a message that waited in its transport's queue.
    void Delivered(const OutgoingMessage& message, const Transport::Delivery& delivery);
    // A stream connection to the endpoint was made anew: nothing sent on the old one will be
    // answered, and no answer is to be matched to it.
    void ConnectionMade(const Endpoint& to);

    // Whether the message with the id waits in its transport's own queue (a serial line's), not
    // on its way yet; a command a session carries, until it has its result (its requests may
    // still wait for the session's connection).
    bool WaitsInTransport(std::uint64_t id) const {
        return m_unanswered_waiting.contains(id) || m_carrying.contains(id);
    }
    // The login of cameras that log in changed (a password known only now): their sessions take
    // it from the access hook, and go on with what they carry.
    void AccessChanged();
    // Why the route's camera lacks the command, as its session has learnt (an AUX it does not
    // list); nothing when it may have it, or no session has talked to it yet.
    std::optional<QString> Lacks(const Route& route, const CameraCommand& command) const;
    // Whether a message waits its turn on the route, or one is in flight to it.
    bool Waits(const Route& route) const;
    // Whether the route's camera went silent and has not answered again since.
    bool IsSilent(const Route& route) const;
    // Everything waiting is dropped and every camera starts afresh (new settings).
    void Forget();

private:
    using Conversation = CameraConversation;

    bool Paced(const Route& route) const;
    // A command for a transport whose far end takes commands, not frames (a site): handed over
    // as it is, its result the transport's.
    void Carry(const OutgoingMessage& message);
    // A note on the wire about the message, on its link.
    void NoteAbout(const OutgoingMessage& message, const QString& text) const;
    Conversation& ConversationFor(int camera, const Route& route);
    Conversation* ConversationAt(TransportKind transport, const Endpoint& from, int wire_address);
    void Offer(Conversation& talk, const OutgoingMessage& message);
    void Pump(Conversation& talk);
    bool CanSendNext(const Conversation& talk) const;
    // Sends the message now, sealed; for an answering camera it is then in flight.
    bool Transmit(Conversation* talk, const OutgoingMessage& message, int sends = 1);
    // Hands the command to the conversation's session, in flight until its result.
    void CarryInSession(Conversation& talk, const OutgoingMessage& message);
    RequestCarrier CarrierFor(int camera, const Route& route);
    Transport::SendResult SendSealed(const OutgoingMessage& message, const WireFrame& frame,
                                     int camera);
    void ReportSent(const OutgoingMessage& message, const WireFrame& frame,
                    const Transport::SendResult& sent);
    void Resolve(const OutgoingMessage& message, const ExchangeResult& result);
    void WatchAnswer(Conversation& talk, Conversation::InFlight& sent);
    void AnswerTimeOut(const Route& route, std::uint64_t turn);
    void Hear(Conversation& talk, const HeardReply& reply);
    void Answered(Conversation& talk);
    void NumberingRefused(Conversation& talk, std::optional<std::uint32_t> sequence);
    // The camera took a message: its numbering holds again.
    void TookNumbers(Conversation& talk);
    std::deque<Conversation::InFlight>::iterator Match(Conversation& talk, const HeardReply& reply);
    void CheckSilence(Conversation& talk);
    void ReportHeard(const QString& link, Protocol protocol, int camera,
                     std::span<const std::uint8_t> bytes);
    std::chrono::milliseconds AnswerTimeOf(const Conversation& talk, MessageKind kind) const;
    void Later(std::chrono::milliseconds wait, std::function<void()> work) const;
    Clock::time_point Now() const;

    Hooks m_hooks;
    const WireTap& m_tap;
    Scheduler m_after;
    std::map<Route, Conversation> m_talks;
    // Messages waiting in a transport's queue for a camera that never answers: their result is
    // the transport's delivery.
    std::map<std::uint64_t, OutgoingMessage> m_unanswered_waiting;
    // Commands sessions carry, from Send to their result.
    std::set<std::uint64_t> m_carrying;
    std::uint64_t m_next_id = 0;
    // Tells time-outs apart, one per sending.
    std::uint64_t m_next_turn = 0;
    // Bumped by Forget: work scheduled before it finds nothing to do.
    std::uint64_t m_generation = 0;
};
