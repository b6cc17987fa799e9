#pragma once

#include <chrono>
#include <functional>

#include <QObject>

// The waits between frames. They go through here so that tests can record them instead of
// sleeping, and so that the keypad can wait without holding its window.
class Pause {
public:
    virtual ~Pause() = default;
    // Blocks the calling thread for a while: for tools without a window, and for threads that
    // are not the window's.
    virtual void Wait(std::chrono::milliseconds duration) = 0;
    // Runs then after a while. By default it waits and runs it at once; a pause on an event
    // loop returns at once and runs it from the loop.
    virtual void After(std::chrono::milliseconds duration, const std::function<void()>& then) {
        Wait(duration);
        then();
    }
};

class ThreadSleepPause final : public Pause {
public:
    void Wait(std::chrono::milliseconds duration) override;
};

// The window's pause: After never blocks (a timer runs the rest from the event loop), so the
// keypad answers while the camera is given its time between two frames. What is still waiting
// when the pause goes is dropped with it.
class EventLoopPause final : public Pause {
public:
    void Wait(std::chrono::milliseconds duration) override;
    void After(std::chrono::milliseconds duration, const std::function<void()>& then) override;

private:
    QObject m_timers;
};
