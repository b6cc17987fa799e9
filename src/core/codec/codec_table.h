#pragma once

#include <span>

#include "codec/codec.h"

// Every protocol the program speaks, one codec each.
std::span<const Codec* const> AllCodecs();
// The protocols the links speak for every camera, in the order of the settings' protocol index;
// the others are chosen per camera.
std::span<const Codec* const> LinkCodecs();

// The protocol whose codec has the key ("visca-ip"); nothing for any other text.
std::optional<Protocol> ProtocolWithKey(const QString& key);

// The codec of a protocol.
const Codec& CodecFor(Protocol protocol);
