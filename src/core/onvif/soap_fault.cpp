#include "onvif/soap_fault.h"

namespace {

QString LocalName(const QString& qualified) {
    return qualified.mid(qualified.lastIndexOf(QLatin1Char(':')) + 1);
}

}  // namespace

bool SoapFault::Names(const QString& local_name) const {
    if (LocalName(code) == local_name) {
        return true;
    }
    for (const QString& subcode : subcodes) {
        if (LocalName(subcode) == local_name) {
            return true;
        }
    }
    return false;
}

QString SoapFault::Message() const {
    // The innermost subcode says most; the code alone says little but is better than nothing.
    QString what = subcodes.isEmpty() ? code : subcodes.last();
    if (what.isEmpty()) {
        what = QStringLiteral("without a code");
    }
    if (reason.isEmpty()) {
        return QStringLiteral("SOAP fault %1 (the camera gave no reason)").arg(what);
    }
    return QStringLiteral("SOAP fault %1: %2").arg(what, reason);
}
