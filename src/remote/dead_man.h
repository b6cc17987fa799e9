#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "command/motion.h"
#include "remote_client_id.h"
#include "remote_clock.h"

// The remote control's dead-man: every motion a remote client holds has a time by which it must
// be renewed or released. One that runs out, one whose client went away and every one still
// held when the server is turned off ends with a stop, given to the stop callback: a button
// whose "up" never arrived does not leave its camera moving.
class DeadMan {
public:
    struct Entry {
        int camera = 0;
        Motion motion = Motion::Right;
        std::chrono::milliseconds until{0};
        RemoteClientId client = 0;
    };

    DeadMan(RemoteClock& clock, std::function<void(int camera)> stop);
    ~DeadMan();

    DeadMan(const DeadMan&) = delete;
    DeadMan& operator=(const DeadMan&) = delete;

    // The camera holds the motion for the time from now, for the client; a hold it had before
    // (its motion or another) is replaced.
    void Hold(int camera, Motion motion, std::chrono::milliseconds hold, RemoteClientId client);
    // The camera's hold, if any, is forgotten without a stop: whoever calls this stops it.
    void Forget(int camera);
    void ForgetAll();
    // Every hold of the client ends with a stop.
    void ReleaseClient(RemoteClientId client);
    // Every hold ends with a stop.
    void ReleaseAll();

    std::optional<Motion> HeldMotion(int camera) const;
    const std::vector<Entry>& Holds() const { return m_holds; }

private:
    void StopExpired();
    void StopWhere(const std::function<bool(const Entry&)>& which);
    void Arm();

    RemoteClock& m_clock;
    std::unique_ptr<RemoteTimer> m_timer;
    std::function<void(int camera)> m_stop;
    std::vector<Entry> m_holds;
};
