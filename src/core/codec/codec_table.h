#pragma once

#include <span>

#include "codec/codec.h"

// Every protocol the program speaks, one codec each, in the order of the settings' protocol
// index.
std::span<const Codec* const> AllCodecs();

// The codec of a protocol.
const Codec& CodecFor(Protocol protocol);
