#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "codec/codec.h"
#include "links/route.h"

// One message in flight to each camera whose protocol answers every message (VISCA): the next
// waits for the answer to the one before, or for the answer's time to run out. A camera that does
// not answer in time hears the message once more, the same number and all; when that goes
// unanswered too, the camera counts as not answering (said once, until it answers again) and the
// messages after it go on, so that the operator's next stop still reaches it.
//
// A stop never waits: it goes at once, and the motions queued before it are dropped. A newer
// motion takes the place of a queued one, so that a burst of changes ends at the last.
class ReplyPacing {
public:
    static constexpr std::chrono::milliseconds kAnswerTime{1000};

    // A frame as it went, with its number where its protocol numbers frames.
    struct Sent {
        WireFrame frame;
        std::optional<std::uint32_t> sequence;
    };
    struct Hooks {
        // Sends a frame now, numbered where its protocol numbers frames; nothing when the link
        // did not take it.
        std::function<std::optional<Sent>(const Route&, const WireFrame&)> send;
        // Sends a frame again exactly as it went.
        std::function<bool(const Route&, const WireFrame&)> resend;
        // Runs the work after a while, from the window's loop.
        std::function<void(std::chrono::milliseconds, std::function<void()>)> after;
        // The camera's numbering starts again with the next frame.
        std::function<void(const Route&)> restart_numbering;
        // A camera stopped answering (false) or answers again (true).
        std::function<void(const Route&, bool answering)> answering;
    };
    // What a frame is to the pacing.
    enum class Kind { Stop, Motion, Other };

    explicit ReplyPacing(Hooks hooks);

    // Takes a frame for the route's camera; true when it went or waits its turn, false when the
    // link refused one that went at once.
    bool Offer(const Route& route, const WireFrame& frame, Kind kind);
    // Answers a camera on the route's endpoint sent back.
    void Heard(const Route& route, const HeardReply& reply);
    // Whether a frame waits its turn to the route's camera, or one is in flight to it.
    bool Waits(const Route& route) const;
    // Whether the route's camera went silent and has not answered since.
    bool IsSilent(const Route& route) const;
    // The route of a camera waited on at the endpoint, for reading what came back from there.
    std::optional<Route> RouteAt(NetworkAddress endpoint, std::uint16_t port) const;
    // Everything waiting is dropped and every camera starts afresh (new settings).
    void Forget();

private:
    using Camera = std::tuple<NetworkAddress, std::uint16_t, int>;
    struct Waiting {
        WireFrame frame;
        Kind kind = Kind::Other;
    };
    struct Line {
        Route route;
        std::optional<Sent> in_flight;
        int sends = 0;           // of the one in flight: 1, or 2 once sent again
        std::uint64_t turn = 0;  // which in-flight message a time-out is for
        std::deque<Waiting> queue;
        bool silent = false;
    };

    static Camera CameraOf(const Route& route) {
        return {route.endpoint, route.port, route.wire_address};
    }
    bool SendNext(Line& line);
    bool SendNow(Line& line, const WireFrame& frame);
    void WatchAnswer(Line& line);
    void AnswerTimeOut(const Camera& camera, std::uint64_t turn);
    bool Answers(const Line& line, const HeardReply& reply) const;

    Hooks m_hooks;
    std::map<Camera, Line> m_lines;
};
