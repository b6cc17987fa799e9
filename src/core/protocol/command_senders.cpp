#include "protocol/command_senders.h"

#include "protocol/pelco_d.h"

namespace {

using namespace pelco_d;
using namespace reserved_presets;

// The camera needs time to act on the AUX command before the follow-up preset.
constexpr std::chrono::milliseconds kAuxFollowUpDelay{200};

}  // namespace

CommandSenders::CommandSenders(const KeypadState& state, FrameDispatcher& dispatcher, Pause& pause)
    : m_state(state), m_dispatcher(dispatcher), m_pause(pause) {}

void CommandSenders::SendPresetCommand(std::uint8_t command2, std::uint8_t data2) {
    m_dispatcher.DispatchFrame(BuildCommandFrame(m_state.current_address, 0, command2, 0, data2));
}

std::uint8_t CommandSenders::PresetByte(int preset_number) {
    return static_cast<std::uint8_t>(preset_number & 0xFF);
}

std::uint8_t CommandSenders::AuxNumber() const {
    return static_cast<std::uint8_t>((m_state.aux_selection_index + 1) & 0xFF);
}

void CommandSenders::SendGoToPreset() {
    SendGoToPresetNumber(m_state.preset_number);
}

void CommandSenders::SendSetPreset() {
    SendSetPresetNumber(m_state.preset_number);
}

void CommandSenders::SendGoToPresetNumber(int preset_number) {
    SendPresetCommand(kGoToPreset, PresetByte(preset_number));
}

void CommandSenders::SendSetPresetNumber(int preset_number) {
    SendPresetCommand(kSetPreset, PresetByte(preset_number));
}

void CommandSenders::SendClearPreset() {
    SendPresetCommand(kClearPreset, PresetByte(m_state.preset_number));
}

void CommandSenders::SendAuxOn() {
    SendPresetCommand(kSetAux, AuxNumber());
    SendFollowUp(kAuxOnFollowUp);
}

void CommandSenders::SendAuxOff() {
    SendPresetCommand(kClearAux, AuxNumber());
    SendFollowUp(kAuxOffFollowUp);
}

void CommandSenders::SendFollowUp(std::uint8_t preset) {
    // Built now, for the camera the AUX command went to, and sent once the camera has had its
    // time: the keypad does not wait meanwhile.
    const CommandFrame follow_up =
        BuildCommandFrame(m_state.current_address, 0, kGoToPreset, 0, preset);
    FrameDispatcher& dispatcher = m_dispatcher;
    m_pause.After(kAuxFollowUpDelay,
                  [&dispatcher, follow_up] { dispatcher.DispatchFrame(follow_up); });
}

void CommandSenders::SendMenu() {
    SendPresetCommand(kGoToPreset, kMenu);
}

void CommandSenders::SendAutoOff() {
    SendPresetCommand(kGoToPreset, kAutoOff);
}

void CommandSenders::SendAutoScan(int speed) {
    SendPresetCommand(kGoToPreset, static_cast<std::uint8_t>(kAutoScanSpeed1 + speed - 1));
    SendPresetCommand(kGoToPreset, kAutoScanStart);
}

void CommandSenders::SendAutoPan(int speed) {
    SendPresetCommand(kGoToPreset, static_cast<std::uint8_t>(kAutoPanSpeed1 + speed - 1));
    SendPresetCommand(kGoToPreset, kAutoPanStart);
}

void CommandSenders::SendLeftLimit() {
    SendPresetCommand(kSetPreset, kLimitOrReset);
}

void CommandSenders::SendRightLimit() {
    SendPresetCommand(kSetPreset, kRightLimit);
}

void CommandSenders::SendReset() {
    SendPresetCommand(kGoToPreset, kLimitOrReset);
}
