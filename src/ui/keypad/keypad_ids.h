#pragma once

#include "command/motion.h"

// Control ids of the keypad's template, shared by the window and its tests.
namespace keypad_ids {

inline constexpr int kExit = 1;
inline constexpr int kAuxOn = 1005;
inline constexpr int kUp = 1029;
inline constexpr int kDown = 1031;
inline constexpr int kRight = 1032;
inline constexpr int kLeft = 1033;
inline constexpr int kRightUp = 1034;
inline constexpr int kLeftUp = 1035;
inline constexpr int kRightDown = 1036;
inline constexpr int kLeftDown = 1037;
inline constexpr int kSpeedSlider = 1038;
inline constexpr int kSpeedField = 1039;
inline constexpr int kZoomTele = 1040;
inline constexpr int kZoomWide = 1041;
inline constexpr int kFocusFar = 1042;
inline constexpr int kFocusNear = 1043;
inline constexpr int kDeviceNumber = 1044;
inline constexpr int kAbout = 1045;
inline constexpr int kAuxList = 1082;
inline constexpr int kAuxOff = 1083;
inline constexpr int kMenuOn = 1084;
inline constexpr int kMenuOff = 1085;
inline constexpr int kConfigure = 1103;
inline constexpr int kExtended = 1120;
inline constexpr int kMinimize = 1153;
// Where the camera points, under the keys.
inline constexpr int kPosition = 1160;

// The twelve keys that move the camera, and the motion each holds.
struct MotionKey {
    int id;
    Motion motion;
};
inline constexpr MotionKey kMotionKeys[] = {
    {kUp, Motion::Up},
    {kDown, Motion::Down},
    {kRight, Motion::Right},
    {kLeft, Motion::Left},
    {kRightUp, Motion::RightUp},
    {kLeftUp, Motion::LeftUp},
    {kRightDown, Motion::RightDown},
    {kLeftDown, Motion::LeftDown},
    {kZoomTele, Motion::ZoomTele},
    {kZoomWide, Motion::ZoomWide},
    {kFocusFar, Motion::FocusFar},
    {kFocusNear, Motion::FocusNear},
};

}  // namespace keypad_ids
