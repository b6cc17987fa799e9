#pragma once

#include <chrono>
#include <deque>
#include <map>

#include <QString>

#include "remote_clock.h"
#include "remote_limits.h"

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

// Slows guessing of the token without ever slowing the operator: each wrong token's reply waits,
// on the connection that sent it, for longer the more wrong tokens that connection sent, and for
// longer still once many came from anyone in the last minute, whatever addresses they came
// from. The right token is never counted and never waits.
class GuessLimit {
public:
    explicit GuessLimit(const RemoteClock& clock) : m_clock(clock) {}

    // A wrong token, after the connection's earlier ones: how long its reply waits.
    std::chrono::milliseconds Failed(int earlier_on_connection);
    // Wrong tokens from anyone in the last kGuessWindow.
    int Recent() const { return static_cast<int>(m_recent.size()); }

private:
    const RemoteClock& m_clock;
    std::deque<std::chrono::milliseconds> m_recent;
};
