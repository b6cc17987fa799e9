#pragma once

#include <chrono>
#include <map>

#include <QString>

#include "intent.h"

// The order of each desk session's intents: one older than (or the same as) the newest already
// acted on is stale, whether the broker delivered it twice or late (a renewal sent without
// delivery guarantee can arrive after the release sent after it). Bounded: the sessions heard
// from least recently are forgotten past a few thousand.
class IntentOrder {
public:
    // True when the intent is the newest from its session so far, which it now is.
    bool Accept(const QString& desk, const IntentStamp& stamp, std::chrono::milliseconds now);
    // The session ended (its will came).
    void Forget(const QString& desk, const QString& session);

private:
    struct Newest {
        qint64 seq = 0;
        std::chrono::milliseconds heard{0};
    };
    static QString Key(const QString& desk, const QString& session) {
        return desk + QLatin1Char('\n') + session;
    }

    std::map<QString, Newest> m_sessions;
};
