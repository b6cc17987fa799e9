#include "protocol/command_senders.h"

namespace {

// Pelco-D extended commands (command 2; command 1 and data 1 are zero).
constexpr std::uint8_t kSetPreset = 0x03;
constexpr std::uint8_t kClearPreset = 0x05;
constexpr std::uint8_t kGoToPreset = 0x07;
constexpr std::uint8_t kSetAux = 0x09;
constexpr std::uint8_t kClearAux = 0x0B;

// Camera functions reached through reserved preset numbers.
constexpr std::uint8_t kPresetAuxOnFollowUp = 90;
constexpr std::uint8_t kPresetAuxOffFollowUp = 91;
constexpr std::uint8_t kPresetLimitOrReset = 92;  // set: left limit; go to: reset
constexpr std::uint8_t kPresetRightLimit = 93;
constexpr std::uint8_t kPresetMenu = 95;
constexpr std::uint8_t kPresetAutoOff = 96;
constexpr std::uint8_t kPresetAutoScanStart = 97;
constexpr std::uint8_t kPresetAutoPanStart = 99;
constexpr std::uint8_t kPresetAutoScanSpeed1 = 71;  // 71, 72, 73
constexpr std::uint8_t kPresetAutoPanSpeed1 = 75;   // 75, 76, 77

// The camera needs time to act on the AUX command before the follow-up preset.
constexpr std::chrono::milliseconds kAuxFollowUpDelay{200};

}  // namespace

CommandSenders::CommandSenders(const KeypadState& state, FrameDispatcher& dispatcher, Pause& pause)
    : m_state(state), m_dispatcher(dispatcher), m_pause(pause) {}

void CommandSenders::SendPresetCommand(std::uint8_t command2, std::uint8_t data2) {
    m_dispatcher.DispatchFrame(BuildCommandFrame(m_state.current_address, 0, command2, 0, data2));
}

std::uint8_t CommandSenders::PresetByte() const {
    return static_cast<std::uint8_t>(m_state.preset_number & 0xFF);
}

std::uint8_t CommandSenders::AuxNumber() const {
    return static_cast<std::uint8_t>((m_state.aux_selection_index + 1) & 0xFF);
}

void CommandSenders::SendGoToPreset() {
    SendPresetCommand(kGoToPreset, PresetByte());
}

void CommandSenders::SendSetPreset() {
    SendPresetCommand(kSetPreset, PresetByte());
}

void CommandSenders::SendClearPreset() {
    SendPresetCommand(kClearPreset, PresetByte());
}

void CommandSenders::SendAuxOn() {
    SendPresetCommand(kSetAux, AuxNumber());
    m_pause.Wait(kAuxFollowUpDelay);
    SendPresetCommand(kGoToPreset, kPresetAuxOnFollowUp);
}

void CommandSenders::SendAuxOff() {
    SendPresetCommand(kClearAux, AuxNumber());
    m_pause.Wait(kAuxFollowUpDelay);
    SendPresetCommand(kGoToPreset, kPresetAuxOffFollowUp);
}

void CommandSenders::SendMenu() {
    SendPresetCommand(kGoToPreset, kPresetMenu);
}

void CommandSenders::SendAutoOff() {
    SendPresetCommand(kGoToPreset, kPresetAutoOff);
}

void CommandSenders::SendAutoScan(int speed) {
    SendPresetCommand(kGoToPreset, static_cast<std::uint8_t>(kPresetAutoScanSpeed1 + speed - 1));
    SendPresetCommand(kGoToPreset, kPresetAutoScanStart);
}

void CommandSenders::SendAutoPan(int speed) {
    SendPresetCommand(kGoToPreset, static_cast<std::uint8_t>(kPresetAutoPanSpeed1 + speed - 1));
    SendPresetCommand(kGoToPreset, kPresetAutoPanStart);
}

void CommandSenders::SendLeftLimit() {
    SendPresetCommand(kSetPreset, kPresetLimitOrReset);
}

void CommandSenders::SendRightLimit() {
    SendPresetCommand(kSetPreset, kPresetRightLimit);
}

void CommandSenders::SendReset() {
    SendPresetCommand(kGoToPreset, kPresetLimitOrReset);
}
