#pragma once

#include <QLoggingCategory>

#include "wire/wire_event.h"

// "talvero.wire": one line per frame and link note, off by default
// (QT_LOGGING_RULES="talvero.wire=true" turns it on).
Q_DECLARE_LOGGING_CATEGORY(WireLogCategory)

// Writes the event's line to the category when it is on; costs a flag test when it is off.
void LogWireEvent(const WireEvent& event, int pelco_p_address_base);
