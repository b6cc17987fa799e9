#pragma once

// Control ids of the extended window's template, shared by the window and its tests.
namespace extended_ids {

inline constexpr int kNumberBox = 1151;
inline constexpr int kGoTo = 1148;
inline constexpr int kClear = 1149;
inline constexpr int kSet = 1150;
inline constexpr int kAutoScanOff = 1126;
inline constexpr int kAutoScan[] = {1123, 1124, 1125};  // speeds 1, 2, 3
inline constexpr int kAutoPan[] = {1127, 1128, 1129};   // speeds 1, 2, 3
inline constexpr int kAutoPanOff = 1130;
inline constexpr int kLeftLimit = 1131;
inline constexpr int kRightLimit = 1132;
inline constexpr int kClose = 1152;
// The preset keys "1" to "16": 1122 for "1", then 1133 to 1147.
inline constexpr int kPresetKeys[] = {1122, 1133, 1134, 1135, 1136, 1137, 1138, 1139,
                                      1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147};

}  // namespace extended_ids
