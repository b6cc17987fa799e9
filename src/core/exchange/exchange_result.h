#pragma once

#include <utility>

#include <QString>

// How one exchange with a camera ended: the camera took the message (or, on a line that never
// answers, the line carried it), the camera refused it with a reason ("buffer full"), no answer
// came in time, the link could not carry it (with the system's reason), or a newer message took
// its place before it went (a newer drive, or a stop that cleared it).
struct ExchangeResult {
    enum class Outcome { Done, Refused, TimedOut, LinkFailed, Dropped };
    Outcome outcome = Outcome::Done;
    QString reason;

    bool IsDone() const { return outcome == Outcome::Done; }
    static ExchangeResult Done() { return {}; }
    static ExchangeResult Refused(QString why) { return {Outcome::Refused, std::move(why)}; }
    static ExchangeResult TimedOut() { return {Outcome::TimedOut, QStringLiteral("no answer")}; }
    static ExchangeResult LinkFailed(QString why) { return {Outcome::LinkFailed, std::move(why)}; }
    static ExchangeResult Dropped() {
        return {Outcome::Dropped, QStringLiteral("overtaken before it went")};
    }
};

// "refused: buffer full", "no answer", "not sent: Connection refused".
QString ResultText(const ExchangeResult& result);
