#include "codec/codec_table.h"

#include <array>

#include "codec/onvif_codec.h"
#include "codec/pelco_codec.h"
#include "codec/visca_codec.h"

namespace {

const PelcoCodec kPelcoD{kPelcoDRow};
const PelcoCodec kPelcoP{kPelcoPRow};
const ViscaCodec kVisca;
const ViscaOverIpCodec kViscaOverIp;
const OnvifCodec kOnvif;
// The links' protocols first, by the settings' protocol index; a new protocol is one more entry.
const std::array<const Codec*, 5> kCodecs{&kPelcoD, &kPelcoP, &kVisca, &kViscaOverIp, &kOnvif};
constexpr std::size_t kLinkCodecs = 2;

}  // namespace

std::span<const Codec* const> AllCodecs() {
    return kCodecs;
}

std::span<const Codec* const> LinkCodecs() {
    return std::span(kCodecs).first(kLinkCodecs);
}

std::optional<Protocol> ProtocolWithKey(const QString& key) {
    for (const Codec* codec : kCodecs) {
        if (key == QLatin1String(codec->Key())) {
            return codec->Id();
        }
    }
    return std::nullopt;
}

const Codec& CodecFor(Protocol protocol) {
    for (const Codec* codec : kCodecs) {
        if (codec->Id() == protocol) {
            return *codec;
        }
    }
    return *kCodecs.front();
}
