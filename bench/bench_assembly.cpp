// Throughput of frame assembly and the window's drain: bytes appended in line-sized chunks by the
// serial link's own assembly (AssembleSerialBytes, the framing rule of frame_search), handed over
// to the station's IncomingFrames, which takes the frames off (consumed, as with the serial link
// the only link). Nothing of it is copied here: the bench calls what the link calls.
#include <chrono>
#include <cstdio>
#include <vector>

#include "pelco/motion_frames.h"
#include "protocol/frame_format.h"
#include "reception/frame_assembly.h"
#include "reception/incoming_frames.h"

namespace {

class DiscardingRelay final : public FrameRelay {
public:
    void RelayFrame(const WireFrame&) override { ++frames; }
    long frames = 0;
};

}  // namespace

int main() {
    // A stream of valid frames with a stray byte every 64 frames, so the search works too.
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 4096; ++i) {
        const CommandFrame frame = BuildMotionFrame(Motion::Left, std::uint8_t(1 + i % 64), 49);
        stream.insert(stream.end(), frame.begin(), frame.end());
        if (i % 64 == 63) {
            stream.push_back(0x00);
        }
    }

    for (const std::size_t chunk : {std::size_t{7}, std::size_t{64}, std::size_t{256}}) {
        Settings settings;
        settings.FlagCom = 1;  // serial active: frames are consumed, not relayed
        AssemblyBuffer serial;
        AssemblyBuffer network;
        DiscardingRelay relay;
        long frames_taken = 0;
        IncomingFrames incoming(
            settings, serial, network, relay, [] {},
            [&frames_taken](const WireFrame&, ReceivedOn) { ++frames_taken; });
        // As the serial link asks for them.
        const Protocols protocols = Protocols::Only(FormatOf(settings).protocol);
        const auto start = std::chrono::steady_clock::now();
        long bytes = 0;
        const int passes = 400;
        for (int pass = 0; pass < passes; ++pass) {
            std::span<const std::uint8_t> pending(stream);
            while (!pending.empty()) {
                const std::span<const std::uint8_t> piece =
                    pending.first(std::min(chunk, pending.size()));
                pending = pending.subspan(piece.size());
                AssembleSerialBytes(serial, piece, &incoming, protocols);
                bytes += long(piece.size());
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "chunk %3zu bytes: %.1f M frames/s, %.1f MB/s (%ld frames, %ld bytes, %.3f s)\n", chunk,
            static_cast<double>(frames_taken) / seconds / 1e6,
            static_cast<double>(bytes) / seconds / 1e6, frames_taken, bytes, seconds);
    }
    return 0;
}
