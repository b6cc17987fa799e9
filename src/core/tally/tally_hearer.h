#pragma once

#include <vector>

#include <QString>

#include "tally/tally.h"

// Whoever a tally source tells what it heard: the displays of each packet it read, and what the
// operator and the wire log should know of the source (it cannot listen, a packet it could not
// read), until that is over.
class TallyHearer {
public:
    virtual ~TallyHearer() = default;

    virtual void HearTally(const std::vector<DisplayTally>& displays) = 0;
    virtual void NoteTallyProblem(const QString& problem) = 0;
    virtual void TallyProblemOver() = 0;
};
