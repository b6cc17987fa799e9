#pragma once

#include <vector>

#include <QString>

#include "tally/tally.h"

// What one TSL packet says: the displays it addresses, in order, or why it cannot be read (then
// nothing of it is used: a packet cut short or garbled must not light or clear a lamp).
struct TslRead {
    std::vector<DisplayTally> displays;
    QString error;

    bool Ok() const { return error.isEmpty(); }
};
