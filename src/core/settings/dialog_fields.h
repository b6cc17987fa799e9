#pragma once

#include <array>
#include <cstdint>

#include "settings/settings.h"

// The configuration dialog's own forms of values the settings hold otherwise: the addresses in
// host byte order (as the address fields show them), the port as typed and the rate as its place
// in the list. A rate pick or COM port typing hands the dialog's copy to the station without a
// Save; these forms then wait for the next opening as the operator left them, while the links
// go on with the stored forms.
struct DialogFields {
    HostAddress mask = 0;
    std::array<HostAddress, kEndpointCount> addresses{};
    std::int32_t port = 0;
    std::int32_t rate_index = 0;

    bool operator==(const DialogFields&) const = default;
};

// The forms of the settings as stored.
inline DialogFields DialogFieldsOf(const Settings& settings) {
    DialogFields fields;
    fields.mask = SwapAddressBytes(settings.IPMask);
    for (std::size_t i = 0; i < fields.addresses.size(); ++i) {
        fields.addresses[i] = SwapAddressBytes(settings.IPAddress[i]);
    }
    fields.port = settings.IPPort;
    fields.rate_index = BaudIndexOf(settings.BaudRate);
    return fields;
}
