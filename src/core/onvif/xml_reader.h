#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "onvif/xml_element.h"

// Bounds on what a reply may hold, so that a camera (or anything pretending to be one) cannot
// make the keypad spend its memory or its time: no ONVIF reply the keypad asks for comes near.
struct XmlLimits {
    qsizetype max_bytes = qsizetype{1024} * 1024;
    int max_depth = 48;
    int max_elements = 20000;
};

// A document read into elements, or why it could not be.
struct XmlDocument {
    std::optional<XmlElement> root;
    QString error;
};

// Reads a whole XML document with namespaces resolved. Refused with a reason: more bytes,
// depth or elements than the limits allow, a DTD (no entity of a camera's is ever expanded),
// anything that is not well-formed XML, or no element at all.
XmlDocument ReadXml(const QByteArray& bytes, const XmlLimits& limits = {});
