/*
 * Puts an exchange's outcome into words, adding the stored reason only for a refusal or a failed
 * link.
 */
#include "exchange/exchange_result.h"

QString ResultText(const ExchangeResult& result) {
    switch (result.outcome) {
        case ExchangeResult::Outcome::Done:
            return QStringLiteral("taken");
        case ExchangeResult::Outcome::Refused:
            return QStringLiteral("refused: %1").arg(result.reason);
        case ExchangeResult::Outcome::TimedOut:
            return QStringLiteral("no answer");
        case ExchangeResult::Outcome::LinkFailed:
            return QStringLiteral("not sent: %1").arg(result.reason);
        // Leaves the switch for the text below it, which also serves a value outside the enum.
        case ExchangeResult::Outcome::Dropped:
            break;
    }
    return QStringLiteral("overtaken before it went");
}
