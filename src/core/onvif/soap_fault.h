#pragma once

#include <QString>
#include <QStringList>

// A SOAP fault as a camera sent it: the code ("env:Sender"), its subcodes, innermost last
// ("ter:NotAuthorized"), as written, and the reason text (empty when the camera gave none).
struct SoapFault {
    QString code;
    QStringList subcodes;
    QString reason;

    // Whether a code or a subcode has that local name, whatever its prefix ("NotAuthorized").
    bool Names(const QString& local_name) const;
    // What the operator reads: "SOAP fault ter:NotAuthorized: Sender not authorized", or, when the
    // camera gave no reason, "SOAP fault env:Receiver (the camera gave no reason)".
    QString Message() const;
};
