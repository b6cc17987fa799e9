#pragma once

#include "command/command_sink.h"
#include "command/motion.h"
#include "keypad_state.h"

// Keypad speed 1..100 from the speed slider's position 0 (top) .. 100 (bottom).
int KeypadSpeedForPosition(int slider_position);

// Turns held motions and their ends into commands for the keypad's camera: one motion command
// per hold however often an input repeats it, and a stop on every end.
class MotionControl {
public:
    MotionControl(KeypadState& state, CommandSink& sink);

    // Sends the motion at the keypad's speed unless it is the motion last sent.
    void SendMotion(Motion motion);
    // Sends the stop and forgets the last motion.
    void SendStop();

private:
    KeypadState& m_state;
    CommandSink& m_sink;
};
