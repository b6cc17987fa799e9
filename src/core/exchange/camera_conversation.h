#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "codec/codec_session.h"
#include "exchange/message_queue.h"

// Everything the exchanges keep of one camera between its messages: its session, the messages
// that wait their turn, those sent and not answered yet, every sending not answered yet (to match
// answers that name no number of ours, and late ones), and whether it answers.
struct CameraConversation {
    using Clock = std::chrono::steady_clock;

    // A message sent and not answered yet.
    struct InFlight {
        OutgoingMessage message;  // as it was made, before its numbering
        std::optional<std::uint32_t> sequence;
        int sends = 1;
        std::uint64_t turn = 0;  // which time-out is for this sending
        // A stop or a newer drive came after it: it is never sent again.
        bool overtaken = false;
        Clock::time_point sent_at;
    };
    // A sending the camera has not answered yet, whether its message is still in flight or was
    // given up already: a camera answers its sendings in order, so an answer that names no number
    // of ours is the oldest sending's.
    struct Sending {
        std::optional<std::uint32_t> sequence;
        OutgoingMessage message;
        Clock::time_point sent_at;
        // Its answer's time ran out: on a camera that answers fast it was lost, and the next
        // answer by order is not its.
        bool timed_out = false;
    };
    // Sendings older than this were lost on the way: their answers are no longer waited for.
    static constexpr std::chrono::milliseconds kSendingKept{8000};
    // Messages that wait; the limit leaves room for a burst of commands, never for a backlog.
    static constexpr std::size_t kQueueLimit = 32;

    int camera = 0;
    Route route;
    std::unique_ptr<CodecSession> session;
    MessageQueue queue{kQueueLimit};
    std::deque<InFlight> in_flight;
    std::deque<Sending> sendings;

    // Answering: silent once nothing has come back for a while, answering again once answers
    // have come for a while (so that the operator's notice does not flap).
    bool silent = false;
    std::optional<Clock::time_point> last_answer;
    std::optional<Clock::time_point>
        waiting_since;  // the oldest unanswered send, since the last answer
    std::optional<Clock::time_point> answering_since;

    // How long this camera takes to answer, learnt from its answers: a camera slower than the
    // answer time is waited for at its own pace.
    std::chrono::milliseconds answer_time{0};

    // Resets of the numbering lately, and until when the next must wait.
    std::deque<Clock::time_point> resets;
    std::optional<Clock::time_point> hold_until;
    int backoff_step = 0;
    bool told_numbering = false;
};
