#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/command_frame.h"

// Bytes received on a link, in arrival order, waiting to be taken off the front as whole
// frames. It holds at most 255 bytes; a byte that finds no room is dropped.
class AssemblyBuffer {
public:
    static constexpr std::size_t kCapacity = 255;

    // Appends bytes while there is room; returns how many were taken.
    std::size_t Append(std::span<const std::uint8_t> bytes);
    // Drops leading bytes until the buffer is empty or starts with the sync byte 0xFF.
    void Resynchronise();
    // Removes the front 7 bytes and returns them; nothing when fewer are held.
    std::optional<CommandFrame> TakeFrame();

    std::size_t Count() const { return m_count; }
    std::span<const std::uint8_t> Bytes() const { return {m_bytes, m_count}; }
    bool IsFull() const { return m_count == kCapacity; }
    std::uint8_t Front() const { return m_bytes[0]; }

private:
    std::uint8_t m_bytes[kCapacity] = {};
    std::size_t m_count = 0;
};
