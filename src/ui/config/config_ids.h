#pragma once

#include "settings/settings.h"

// Control ids of the configuration dialog's template, shared by the dialog and its tests.
namespace config_ids {

inline constexpr int kSave = 1;
inline constexpr int kCancel = 2;
inline constexpr int kIPPort = 1001;
inline constexpr int kReset = 1031;
inline constexpr int kRateList = 1104;
inline constexpr int kComPort = 1105;
inline constexpr int kProtocolList = 1106;
inline constexpr int kIPMask = 1115;
inline constexpr int kFlagLan = 1117;
inline constexpr int kFlagCom = 1118;
// Endpoint rows 1 to 8: the address control and the list of device addresses it serves. The
// lists of rows 5 and 6 carry the ids 1006 and 1005, in that order.
inline constexpr int kAddresses[kEndpointCount] = {1107, 1108, 1109, 1110, 1111, 1112, 1113, 1114};
inline constexpr int kLists[kEndpointCount] = {1116, 1002, 1003, 1004, 1006, 1005, 1007, 1008};
// Not in the classic template: the serial device by its path.
inline constexpr int kComDevice = 1200;
// Not in the classic template: opens the Cameras window.
inline constexpr int kCameras = 1201;
// Not in the classic template: opens the Site page.
inline constexpr int kSite = 1202;

}  // namespace config_ids
