#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "codec/camera_position.h"
#include "links/route.h"
#include "protocol/wire_frame.h"
#include "timing/scheduler.h"

// Where a camera points, for cameras that can tell. The camera is asked once a period, one query in
// flight at a time, and never while a frame of the operator's waits on its route (a half-duplex
// line carries one speaker at a time: the query yields). A camera that does not answer its first
// query is not asked again until it is picked anew: many lines are one-way, and a query nobody
// answers is only noise on them. Nothing is asked before the operator sends the camera a command: a
// keypad that only starts sends nothing.
class PositionWatch {
public:
    static constexpr std::chrono::milliseconds kPeriod{1000};
    // The period of a camera watched beside the keypad's own: its position is for a remote
    // client's overview, and a shared line is left to the operator's frames.
    static constexpr std::chrono::milliseconds kOtherPeriod{5000};
    static constexpr std::chrono::milliseconds kAnswerTime{500};
    // How long a query waits for the line when a frame of the operator's holds it.
    static constexpr std::chrono::milliseconds kYieldTime{50};

    struct Hooks {
        // Sends one query frame on the route; false when the link did not take it.
        std::function<bool(const Route&, const WireFrame&)> send;
        // Whether a frame of the operator's waits on the route, so that a query would stand in
        // its way.
        std::function<bool(const Route&)> busy;
        // Runs the work after a while, from the window's loop.
        Scheduler after;
        // What the keypad shows of the camera changed.
        std::function<void()> changed;
    };

    // What the keypad knows of its camera.
    struct Known {
        // Empty until the camera answered.
        CameraPosition position;
        // The preset the camera went to and has not moved from since, as far as the keypad sent.
        std::optional<int> preset;
    };

    explicit PositionWatch(Hooks hooks);

    // The camera the keypad drives from now on, on its route, with the queries its protocol asks
    // (none: nothing is asked) and whether the site lets it be asked. A camera picked anew starts
    // afresh: nothing known, and asked again even if it never answered; the same camera on the
    // same route, not picked anew (new settings), keeps what is known.
    void Watch(int camera, const Route& route, std::vector<WireFrame> queries, bool allowed,
               bool anew = true);
    // A command went to a camera: the watched one is asked from now on.
    void Commanded(int camera);
    // An answer came in on the route's link and endpoint; it counts when it is from the watched
    // camera.
    void Heard(const Route& from, const HeardPosition& heard);
    // A command went to a camera: a preset recall puts it at the preset, any motion takes it away.
    void WentToPreset(int camera, int preset);
    void Moved(int camera);

    // How often the camera is asked from the next round on.
    void SetPeriod(std::chrono::milliseconds period) { m_period = period; }

    int WatchedCamera() const { return m_camera; }
    const Route& WatchedRoute() const { return m_route; }
    const Known& Current() const { return m_known; }
    // Whether the watched camera ever answered since it was picked.
    bool Answered() const { return m_answered; }

private:
    void StartPolling();
    void Poll();
    void Ask();
    void AnswerLate(std::uint64_t turn);
    void Tell();

    Hooks m_hooks;
    int m_camera = 0;
    Route m_route;
    std::vector<WireFrame> m_queries;
    bool m_allowed = false;
    bool m_commanded = false;
    bool m_answered = false;
    // Asked once and never answered: silent until picked anew.
    bool m_given_up = false;
    // Which query of the round goes next, and whether one waits for its answer.
    std::size_t m_next = 0;
    bool m_in_flight = false;
    // Tell the work scheduled for an older pick of a camera, and for an older query, from the
    // current.
    std::uint64_t m_watch_turn = 0;
    std::uint64_t m_query_turn = 0;
    bool m_polling = false;
    std::chrono::milliseconds m_period = kPeriod;
    Known m_known;
};
