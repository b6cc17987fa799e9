#include "wire/wire_log.h"

#include "wire/wire_line.h"

void LogWireEvent(const WireEvent& event) {
    if (WireLogCategory().isInfoEnabled()) {
        qCInfo(WireLogCategory).noquote() << WireLine(event);
    }
    // The XML is already masked: the token's digest and nonce never reach a log.
    if (event.exchange && WireXmlLogCategory().isInfoEnabled()) {
        qCInfo(WireXmlLogCategory).noquote()
            << QStringLiteral("%1 %2 camera %3 request:\n")
                   .arg(TimeOfDay(event), PrintableText(event.link))
                   .arg(event.camera)
            << QString::fromUtf8(event.exchange->request_xml) << "\nanswer:\n"
            << QString::fromUtf8(event.exchange->reply_xml);
    }
}
