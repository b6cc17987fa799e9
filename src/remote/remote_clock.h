#pragma once

#include <chrono>
#include <functional>
#include <memory>

// One wake-up: a task run once, after a delay; a later Start replaces the one set before.
class RemoteTimer {
public:
    virtual ~RemoteTimer() = default;
    // The task runs once, the delay from now (none: on the next turn of the event loop).
    virtual void Start(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // No wake-up is pending any more.
    virtual void Cancel() = 0;
    virtual bool Pending() const = 0;
};

// The time the remote control goes by, and its wake-ups. Injected, so that tests drive the
// dead-man and the limits through time without waiting for it.
class RemoteClock {
public:
    virtual ~RemoteClock() = default;
    // Time since some fixed moment, never going back.
    virtual std::chrono::milliseconds Now() const = 0;
    // A timer of its own for whoever asks; the clock outlives it.
    virtual std::unique_ptr<RemoteTimer> NewTimer() = 0;
};
