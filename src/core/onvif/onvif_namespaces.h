#pragma once

#include <QString>

// The XML namespaces ONVIF messages use, each named once. Readers match elements by these, never
// by the prefix a camera chose.
namespace onvif_ns {

inline const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
// Some cameras still answer in SOAP 1.1; their faults are read as well.
inline const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kSchema = QStringLiteral("http://www.onvif.org/ver10/schema");
inline const QString kDevice = QStringLiteral("http://www.onvif.org/ver10/device/wsdl");
inline const QString kMedia = QStringLiteral("http://www.onvif.org/ver10/media/wsdl");
inline const QString kPtz = QStringLiteral("http://www.onvif.org/ver20/ptz/wsdl");
inline const QString kImaging = QStringLiteral("http://www.onvif.org/ver20/imaging/wsdl");
inline const QString kError = QStringLiteral("http://www.onvif.org/ver10/error");
inline const QString kNetwork = QStringLiteral("http://www.onvif.org/ver10/network/wsdl");

inline const QString kWsse = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString kWsu = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
inline const QString kPasswordDigestType = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0"
    "#PasswordDigest");
inline const QString kBase64Binary = QStringLiteral(
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0"
    "#Base64Binary");

inline const QString kDiscovery = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");
inline const QString kAddressing =
    QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");

}  // namespace onvif_ns
