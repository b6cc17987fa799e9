#pragma once

#include "command/command_sink.h"
#include "keypad_state.h"

// The buttons' commands, for the camera the keypad has picked at that moment. No sender keeps
// state or suppresses a repeat: every click sends again.
class CommandSenders {
public:
    CommandSenders(const KeypadState& state, CommandSink& sink);

    void SendGoToPreset();
    void SendSetPreset();
    // A preset named by an input (a hotkey, a gamepad button) rather than the preset field.
    void SendGoToPresetNumber(int preset_number);
    void SendSetPresetNumber(int preset_number);
    void SendClearPreset();
    void SendAuxOn();
    void SendAuxOff();
    void SendMenu();
    void SendAutoOff();
    void SendAutoScan(int speed);  // 1..3
    void SendAutoPan(int speed);   // 1..3
    void SendLeftLimit();
    void SendRightLimit();
    void SendReset();

private:
    void Send(const CameraCommand& command);
    int AuxNumber() const;

    const KeypadState& m_state;
    CommandSink& m_sink;
};
