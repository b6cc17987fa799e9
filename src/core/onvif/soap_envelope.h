#pragma once

#include <functional>
#include <optional>

#include <QByteArray>

#include "onvif/ws_security.h"

class QXmlStreamWriter;

using SoapBodyWriter = std::function<void(QXmlStreamWriter&)>;

// A SOAP 1.2 envelope: a header with the token when one is given, and the body write_body
// writes. The ONVIF namespaces are declared on the envelope, so the body's elements carry short
// prefixes.
QByteArray SoapEnvelope(const SoapBodyWriter& write_body,
                        const std::optional<UsernameToken>& token = std::nullopt);
