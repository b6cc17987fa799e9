/*
 * Turns tallies into names and back; reading a name compares it with what TallyName gives, so both
 * directions share one spelling.
 */
#include "tally/tally.h"

const char* TallyName(Tally tally) {
    switch (tally) {
        case Tally::Program:
            return "program";
        case Tally::Preview:
            return "preview";
        case Tally::None:
            break;
    }
    return "none";
}

std::optional<Tally> TallyFromName(const QString& name) {
    for (const Tally tally : {Tally::None, Tally::Preview, Tally::Program}) {
        // Case counts: "Program" gives nothing.
        if (name == QLatin1String(TallyName(tally))) {
            return tally;
        }
    }
    return std::nullopt;
}
