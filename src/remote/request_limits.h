#pragma once

#include <chrono>
#include <deque>
#include <map>

#include <QString>

#include "remote_clock.h"

// The most commands one client may send in a second, and the most clients at once.
inline constexpr int kCommandsPerSecond = 100;
inline constexpr int kMostClients = 32;

// Counts each client's commands over the last second; the one over kCommandsPerSecond is
// refused (and not counted), so that a stuck script cannot flood a camera's line.
class CommandRate {
public:
    explicit CommandRate(const RemoteClock& clock) : m_clock(clock) {}

    // True when the client may send this command now; it is then counted.
    bool Admit(const QString& client);
    void Forget(const QString& client) { m_sent.erase(client); }

private:
    const RemoteClock& m_clock;
    std::map<QString, std::deque<std::chrono::milliseconds>> m_sent;
};

// Slows guessing of the token: after a few wrong tokens from one address, the address is
// refused unheard for a while that doubles with each further failure (up to a minute); a right
// token clears it.
class AuthFailures {
public:
    explicit AuthFailures(const RemoteClock& clock) : m_clock(clock) {}

    // How long the address must still wait; zero when it may try.
    std::chrono::milliseconds WaitFor(const QString& address) const;
    void Failed(const QString& address);
    void Succeeded(const QString& address) { m_failures.erase(address); }

    static constexpr int kFreeFailures = 3;
    static constexpr std::chrono::milliseconds kLongestWait{60000};

private:
    struct Record {
        int count = 0;
        std::chrono::milliseconds until{0};
    };
    const RemoteClock& m_clock;
    std::map<QString, Record> m_failures;
};
