#pragma once

#include <array>

#include <QString>

#include "settings/inet_address.h"
#include "settings/settings.h"

inline constexpr int kHighestDeviceAddress = 64;

// Device address 0..64 to the endpoint (network form) that serves it.
using EndpointTable = std::array<NetworkAddress, kHighestDeviceAddress + 1>;

// Devices that no list names are sent here. It is fixed: it does not follow "IPAddress".
NetworkAddress FallbackEndpoint();

// Writes the endpoint into every entry that the list names. The list reads like "3,5,7-10":
// numbers of one or two digits, "," between items, "-" for an inclusive range whose start is the
// number just before it (0 when there is none). The scan stops at any other character, at a
// number above 64, at a "-" not followed by a digit, or at an item starting past the 32nd
// character; what was named before that point stays.
void ApplyAddressList(const QString& list, NetworkAddress endpoint, EndpointTable& table);

// Every entry starts at the fallback endpoint; then the eight lists are applied in order, so a
// later list wins where two name the same device.
EndpointTable BuildAddressTable(const Settings& settings);
