#pragma once

#include <optional>

#include "codec/codec.h"
#include "pelco/command_frame.h"

// The Pelco family: Pelco-D and Pelco-P carry the same commands in frames that differ in their
// start byte, size, end byte, check byte, where a few bits sit and how addresses count. Each is
// one row of this table; the commands themselves are built once, in Pelco-D's layout (address,
// command 1, command 2, data 1, data 2), and every row says how its wire carries that layout.
struct PelcoRow {
    Protocol id;
    const char* name;
    const char* key;
    std::uint8_t start;
    std::size_t size;
    // The layout's address byte as the wire address, in this row's frame; and back.
    WireFrame (*to_wire)(const CommandFrame& layout);
    std::optional<CommandFrame> (*from_wire)(const WireFrame& frame);
    FrameCheck (*check)(const WireFrame& frame);
    // Whether addresses on the wire count from the site's address base (camera 1 is the base)
    // rather than being the camera number itself.
    bool counts_from_base;
};

class PelcoCodec final : public Codec {
public:
    explicit constexpr PelcoCodec(const PelcoRow& row) : m_row(row) {}

    Protocol Id() const override { return m_row.id; }
    const char* Name() const override { return m_row.name; }
    const char* Key() const override { return m_row.key; }
    FrameExtent ExtentAt(std::span<const std::uint8_t> bytes) const override;
    bool SizeFits(std::size_t size) const override { return size == m_row.size; }
    std::size_t TypicalSize() const override { return m_row.size; }
    int WireAddress(int camera, int address_base) const override;
    int CameraNumber(int wire_address, int address_base) const override;
    std::optional<EncodedCommand> Encode(const CameraCommand& command,
                                         int wire_address) const override;
    std::optional<DecodedFrame> Decode(const WireFrame& frame) const override;
    FrameCheck Check(const WireFrame& frame) const override { return m_row.check(frame); }
    bool Holds(const WireFrame& frame) const override;
    QString Describe(const WireFrame& frame, int address_base) const override;
    std::vector<WireFrame> PositionQueries(int wire_address) const override;
    std::vector<HeardPosition> PositionsIn(std::span<const std::uint8_t> bytes) const override;

private:
    const PelcoRow& m_row;
};

// The two rows.
extern const PelcoRow kPelcoDRow;
extern const PelcoRow kPelcoPRow;
