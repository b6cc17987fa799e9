#pragma once

#include "keypad_state.h"
#include "protocol/frame_dispatcher.h"
#include "protocol/pause.h"

// The buttons' commands. Each builds its frame or frames from the keypad state as it stands at
// that moment and hands every frame to the dispatcher right after building it. No sender keeps
// state or suppresses a repeat: every click sends again.
class CommandSenders {
public:
    CommandSenders(const KeypadState& state, FrameDispatcher& dispatcher, Pause& pause);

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
    void SendPresetCommand(std::uint8_t command2, std::uint8_t data2);
    // The go-to-preset that follows an AUX command after the camera's pause.
    void SendFollowUp(std::uint8_t preset);
    static std::uint8_t PresetByte(int preset_number);
    std::uint8_t AuxNumber() const;

    const KeypadState& m_state;
    FrameDispatcher& m_dispatcher;
    Pause& m_pause;
};
