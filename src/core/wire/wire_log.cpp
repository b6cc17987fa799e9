#include "wire/wire_log.h"

#include "wire/wire_line.h"

void LogWireEvent(const WireEvent& event) {
    if (WireLogCategory().isInfoEnabled()) {
        qCInfo(WireLogCategory).noquote() << WireLine(event);
    }
}
