#pragma once

#include <cstdint>
#include <vector>

class QKeyEvent;

// A key as the finger holds it. NumLock, Shift and the key's meaning can change between its
// press and its release (numpad 4 goes down as "4" and comes up as "Left"), so a held key is
// matched by the native scan code; events that carry none (synthesized ones) fall back to the
// Qt key and its keypad flag.
using PhysicalKey = std::uint64_t;

PhysicalKey PhysicalKeyOf(const QKeyEvent& event);

// The physical keys held down right now, where the platform can tell (X11); empty elsewhere. A
// key already down when a window gets the focus must start nothing there.
std::vector<PhysicalKey> PhysicalKeysDownNow();
