#pragma once

#include <array>
#include <optional>

#include <QString>

#include "settings/inet_address.h"
#include "settings/settings.h"

inline constexpr int kHighestDeviceAddress = 64;

// Device address 0..64 to the endpoint (network form) that serves it.
using EndpointTable = std::array<NetworkAddress, kHighestDeviceAddress + 1>;

// The endpoint of a device that no list names: it has no route on the network, and nothing is
// sent for it there. (A fixed host on the LAN would get frames nobody configured it for.)
inline constexpr NetworkAddress kNoEndpoint = 0;

// Writes the endpoint into every entry that the list names. The list reads like "3,5,7-10":
// numbers of one or two digits, "," between items, "-" for an inclusive range whose start is the
// number just before it (0 when there is none). The scan stops at any other character, at a
// number above 64, at a "-" not followed by a digit, or at an item starting past the 32nd
// character; what was named before that point stays.
void ApplyAddressList(const QString& list, NetworkAddress endpoint, EndpointTable& table);

// Why a list does not read as it looks, or nothing when it reads cleanly: every item a number of
// one or two digits up to 64 or a range "A-B" of two such numbers with A <= B, "," between items,
// and nothing past the 32nd character. ApplyAddressList reads "256" as 25 and 6 and "60-70" as 60
// alone; this says so ("\"256\" is past 64", "the range \"60-70\" runs past 64") for whoever
// takes a list from an operator.
std::optional<QString> AddressListProblem(const QString& list);

// Every entry starts with no endpoint; then the eight lists are applied in order, so a
// later list wins where two name the same device.
EndpointTable BuildAddressTable(const Settings& settings);
