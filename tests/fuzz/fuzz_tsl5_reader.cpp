// Fuzzes the TSL 5.0 readers: any bytes, as one datagram and as a stream cut at every size, must
// give reads whose displays come from a packet that read whole, and a packet that did not read
// must bring no display with it.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tally/tsl5_packet.h"
#include "tally/tsl5_stream.h"

namespace {

void Check(const TslRead& read) {
    if (!read.Ok() && !read.displays.empty()) {
        std::abort();
    }
    for (const DisplayTally& display : read.displays) {
        if (display.index < 0 || display.index > 0xFFFF ||
            display.broadcast != (display.index == 0xFFFF)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    Check(tsl5::ReadPacket(bytes));
    // The first byte picks where the stream is cut, as TCP may cut it anywhere.
    const std::size_t chunk = size == 0 ? 1 : data[0] % 17 + 1;
    Tsl5Stream stream;
    for (std::size_t at = 0; at < size; at += chunk) {
        for (const TslRead& read : stream.Take(bytes.subspan(at, std::min(chunk, size - at)))) {
            Check(read);
        }
    }
    return 0;
}
