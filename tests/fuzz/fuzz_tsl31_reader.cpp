// Fuzzes the TSL 3.1 reader: any datagram gives either an error and no display, or one display
// per 18 bytes, each at an address 0-126.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tally/tsl31_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TslRead read = tsl31::ReadPacket(std::span<const std::uint8_t>(data, size));
    if (!read.Ok()) {
        if (!read.displays.empty()) {
            std::abort();
        }
        return 0;
    }
    if (read.displays.size() * tsl31::kMessageSize != size) {
        std::abort();
    }
    for (const DisplayTally& display : read.displays) {
        if (display.index < 0 || display.index > tsl31::kHighestAddress ||
            display.text.size() > 16) {
            std::abort();
        }
    }
    return 0;
}
