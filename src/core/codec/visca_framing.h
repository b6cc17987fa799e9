#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// How a reader of a VISCA byte stream (a serial line, raw VISCA over TCP) finds messages: a
// message starts at a byte with the high bit set that is not the terminator and ends at the first
// terminator 0xFF after it, 3 to 16 bytes in all. Bytes inside a message may have the high bit
// set (a memory number, say), so only the terminator ends one.
namespace visca {

struct MessageSearch {
    enum class Found {
        // A whole message of size bytes at the front.
        Message,
        // A start byte at the front and fewer than 16 bytes without a terminator: wait for more.
        Partial,
        // A start byte at the front whose message does not hold (no terminator within 16 bytes,
        // or one right after it): drop that start byte (size 1) and search on.
        Bad,
        // size bytes at the front that start nothing: drop them.
        Noise,
    };
    Found found = Found::Partial;
    std::size_t size = 0;
};

// What lies at the front of the bytes; Partial with size 0 for no bytes at all.
MessageSearch MessageAt(std::span<const std::uint8_t> bytes);

}  // namespace visca
