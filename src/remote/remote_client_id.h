#pragma once

#include <cstdint>

// Who holds a motion: one WebSocket connection, or one address for plain HTTP.
using RemoteClientId = std::uint64_t;
