#include "motion_control.h"

int KeypadSpeedForPosition(int slider_position) {
    const int speed = 100 - slider_position;
    return speed == 0 ? 1 : speed;
}

MotionControl::MotionControl(KeypadState& state, CommandSink& sink)
    : m_state(state), m_sink(sink) {}

void MotionControl::SendMotion(Motion motion) {
    if (m_state.last_motion == motion) {
        return;
    }
    // Recorded whatever the link makes of the frame, so a held key does not retry one that
    // failed; and recorded before sending, so that a stop sent while a link's message box is
    // open (the key loses its press) is not overwritten afterwards.
    m_state.last_motion = motion;
    m_sink.SendTo(m_state.current_address, DriveFor(motion, KeypadSpeed(m_state.keypad_speed)));
}

void MotionControl::SendStop() {
    m_sink.SendTo(m_state.current_address, Drive{});
    m_state.last_motion.reset();
}
