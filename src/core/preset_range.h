#pragma once

// The preset numbers an operator can store and recall: one byte on the wire, 0 not among them.
inline constexpr int kLowestPreset = 1;
inline constexpr int kHighestPreset = 255;
