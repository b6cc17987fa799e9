#pragma once

#include <chrono>
#include <functional>

// The time the remote control goes by, and its one wake-up: a timer that runs a task once,
// after a delay, and is set again for the next. Injected, so that tests drive the dead-man and
// the limits through time without waiting for it.
class RemoteClock {
public:
    virtual ~RemoteClock() = default;
    // Time since some fixed moment, never going back.
    virtual std::chrono::milliseconds Now() const = 0;
    // The task runs once, the delay from now (none: on the next turn of the event loop); a
    // later call replaces the wake-up set before.
    virtual void WakeIn(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // No wake-up is pending any more.
    virtual void Cancel() = 0;
};
