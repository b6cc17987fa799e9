#include "wire/wire_log.h"

#include "wire/wire_line.h"

Q_LOGGING_CATEGORY(WireLogCategory, "talvero.wire", QtWarningMsg)

void LogWireEvent(const WireEvent& event, int pelco_p_address_base) {
    if (WireLogCategory().isInfoEnabled()) {
        qCInfo(WireLogCategory).noquote() << WireLine(event, pelco_p_address_base);
    }
}
