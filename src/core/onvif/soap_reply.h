#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "onvif/soap_fault.h"
#include "onvif/xml_reader.h"

// A SOAP envelope read: either the body's first element (the answer) or a fault; error says why
// there is neither.
struct SoapReply {
    std::optional<XmlElement> answer;
    std::optional<SoapFault> fault;
    QString error;

    // What the reply says for the operator when it is no answer: the fault or the error.
    QString Problem() const { return fault ? fault->Message() : error; }
};

// Reads a SOAP 1.2 (or 1.1) envelope, whatever prefixes it uses.
SoapReply ReadSoapReply(const QByteArray& bytes, const XmlLimits& limits = {});
