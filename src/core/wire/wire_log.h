#pragma once

#include "log_categories.h"
#include "wire/wire_event.h"

// Writes the event's line to the category when it is on; costs a flag test when it is off.
void LogWireEvent(const WireEvent& event);
