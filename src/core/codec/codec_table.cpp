#include "codec/codec_table.h"

#include <array>

#include "codec/pelco_codec.h"

namespace {

const PelcoCodec kPelcoD{kPelcoDRow};
const PelcoCodec kPelcoP{kPelcoPRow};
// By the settings' protocol index; a new protocol is one more entry.
const std::array<const Codec*, 2> kCodecs{&kPelcoD, &kPelcoP};

}  // namespace

std::span<const Codec* const> AllCodecs() {
    return kCodecs;
}

const Codec& CodecFor(Protocol protocol) {
    for (const Codec* codec : kCodecs) {
        if (codec->Id() == protocol) {
            return *codec;
        }
    }
    return *kCodecs.front();
}
