#pragma once

#include <optional>

#include <QString>

#include "keypad_state.h"
#include "protocol/frame_dispatcher.h"
#include "protocol/motion_frames.h"

// What a keypad key reports when pressed: one bit per motion, 0 for keys that move nothing.
enum MotionCode : int {
    kNoMotion = 0x000,
    kLeftCode = 0x001,
    kRightCode = 0x002,
    kUpCode = 0x004,
    kDownCode = 0x008,
    kLeftUpCode = 0x010,
    kRightUpCode = 0x020,
    kLeftDownCode = 0x040,
    kRightDownCode = 0x080,
    kZoomTeleCode = 0x100,
    kZoomWideCode = 0x200,
    kFocusFarCode = 0x400,
    kFocusNearCode = 0x800,
};

// The motion code of a key caption: exact and case-sensitive ("Left", "ZoomTele" ...); 0 for
// any other caption.
int MotionCodeForCaption(const QString& caption);

// The motion a code names; nothing for 0 or a combination of bits.
std::optional<Motion> MotionForCode(int code);

// Keypad speed 1..100 from the speed slider's position 0 (top) .. 100 (bottom).
int KeypadSpeedForPosition(int slider_position);

// Turns press reports and releases into frames: one motion frame per press however often a
// held key reports, and a stop frame on every release.
class MotionControl {
public:
    MotionControl(KeypadState& state, FrameDispatcher& dispatcher);

    // A key reported a press; codes outside the table send nothing.
    void MotionPressed(int code);
    // Sends the motion's frame unless it is the motion last sent.
    void SendMotion(Motion motion);
    // Sends the stop frame and forgets the last motion.
    void SendStop();

private:
    KeypadState& m_state;
    FrameDispatcher& m_dispatcher;
};
