#pragma once

#include <optional>

#include <QDateTime>

#include "onvif/service_addresses.h"
#include "onvif/xml_element.h"

// What the device service's answers tell.

// The camera's clock from GetSystemDateAndTimeResponse: its UTCDateTime (which some cameras fill
// with their local time; taken as given, since the camera checks tokens on that same clock).
std::optional<QDateTime> CameraUtcTime(const XmlElement& answer);
// The media, PTZ and imaging addresses from GetServicesResponse (by each service's namespace)
// or GetCapabilitiesResponse; the device's own too when named.
ServiceAddresses ServicesIn(const XmlElement& answer);
ServiceAddresses CapabilitiesIn(const XmlElement& answer);
