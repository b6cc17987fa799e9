#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "onvif/ws_security.h"

class QXmlStreamWriter;

using SoapBodyWriter = std::function<void(QXmlStreamWriter&)>;

// Namespace URIs and the prefixes the envelope declares for them.
using SoapNamespaces = QList<QPair<QString, QString>>;

// A SOAP 1.2 envelope with the namespaces declared on it (so that what is inside carries short
// prefixes, and QName texts can name them), a header when write_header writes one, and the body.
QByteArray SoapMessage(const SoapNamespaces& namespaces, const SoapBodyWriter& write_header,
                       const SoapBodyWriter& write_body);
// An ONVIF request or answer: the ONVIF namespaces, a header with the token when one is given,
// and the body write_body writes.
QByteArray SoapEnvelope(const SoapBodyWriter& write_body,
                        const std::optional<UsernameToken>& token = std::nullopt);
