#include "wire/wire_log.h"

#include "wire/wire_line.h"

void LogWireEvent(const WireEvent& event, int pelco_p_address_base) {
    if (WireLogCategory().isInfoEnabled()) {
        qCInfo(WireLogCategory).noquote() << WireLine(event, pelco_p_address_base);
    }
}
