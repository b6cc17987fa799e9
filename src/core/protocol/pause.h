#pragma once

#include <chrono>

// Blocks the calling thread for a while. The link and sender pauses go through it so that tests
// can record them instead of sleeping.
class Pause {
public:
    virtual ~Pause() = default;
    virtual void Wait(std::chrono::milliseconds duration) = 0;
};

class ThreadSleepPause final : public Pause {
public:
    void Wait(std::chrono::milliseconds duration) override;
};
