// Fuzzes serial and network frame assembly followed by the window's drain handlers, fed in
// arbitrary chunks, in either protocol: buffers stay within bounds, every frame taken or relayed
// has its protocol's length and holds by the framing rule, a drained buffer never keeps a whole
// frame, and a datagram adds a whole frame or nothing.
#include <cstdint>
#include <cstdlib>

#include "codec/codec_table.h"
#include "reception/frame_assembly.h"
#include "reception/frame_search.h"
#include "reception/incoming_frames.h"

namespace {

class CountingRelay final : public FrameRelay {
public:
    explicit CountingRelay(std::size_t frame_size) : m_frame_size(frame_size) {}
    void RelayFrame(const WireFrame& frame) override {
        if (frame.size() != m_frame_size || !FrameHolds(frame)) {
            std::abort();
        }
        ++frames;
    }
    long frames = 0;

private:
    std::size_t m_frame_size;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    Settings settings;
    settings.FlagCom = 1;
    settings.FlagLan = data[0] & 1;  // relayed or consumed
    const bool window_present = (data[0] & 2) != 0;
    settings.Protocol = (data[0] >> 2) & 1;
    const Protocol protocol = settings.Protocol == 1 ? Protocol::PelcoP : Protocol::PelcoD;
    const std::size_t frame_size = CodecFor(protocol).TypicalSize();
    AssemblyBuffer serial;
    AssemblyBuffer network;
    CountingRelay relay(frame_size);
    IncomingFrames window(
        settings, serial, network, relay, [] {},
        [frame_size](const WireFrame& frame, ReceivedOn) {
            if (frame.size() != frame_size || !FrameHolds(frame)) {
                std::abort();
            }
        });
    FrameHandOver* hand_over = window_present ? &window : nullptr;

    // Each chunk: a length byte (the top bit picks the link), then that many bytes.
    std::size_t at = 1;
    while (at < size) {
        const bool to_network = (data[at] & 0x80) != 0;
        const std::size_t length = std::min<std::size_t>(data[at] & 0x7F, size - at - 1);
        const std::span<const std::uint8_t> chunk(data + at + 1, length);
        at += 1 + length;
        if (to_network) {
            const std::size_t before = network.Count();
            AssembleDatagram(network, chunk, hand_over, protocol);
            if (!window_present && network.Count() != before &&
                network.Count() != before + frame_size) {
                std::abort();
            }
        } else {
            AssembleSerialBytes(serial, chunk, hand_over, Protocols::Only(protocol));
        }
        if (serial.Count() > AssemblyBuffer::kCapacity ||
            network.Count() > AssemblyBuffer::kCapacity) {
            std::abort();
        }
        if (window_present && (serial.Count() >= frame_size || network.Count() >= frame_size)) {
            std::abort();
        }
    }
    return 0;
}
