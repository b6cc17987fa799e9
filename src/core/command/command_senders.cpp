#include "command/command_senders.h"

CommandSenders::CommandSenders(const KeypadState& state, CommandSink& sink)
    : m_state(state), m_sink(sink) {}

void CommandSenders::Send(const CameraCommand& command) {
    m_sink.SendTo(m_state.current_address, command);
}

int CommandSenders::AuxNumber() const {
    return m_state.aux_selection_index + 1;
}

void CommandSenders::SendGoToPreset() {
    SendGoToPresetNumber(m_state.preset_number);
}

void CommandSenders::SendSetPreset() {
    SendSetPresetNumber(m_state.preset_number);
}

void CommandSenders::SendGoToPresetNumber(int preset_number) {
    Send(PresetCommand{PresetCommand::Action::Recall, preset_number});
}

void CommandSenders::SendSetPresetNumber(int preset_number) {
    Send(PresetCommand{PresetCommand::Action::Store, preset_number});
}

void CommandSenders::SendClearPreset() {
    Send(PresetCommand{PresetCommand::Action::Clear, m_state.preset_number});
}

void CommandSenders::SendAuxOn() {
    Send(AuxCommand{true, AuxNumber()});
}

void CommandSenders::SendAuxOff() {
    Send(AuxCommand{false, AuxNumber()});
}

void CommandSenders::SendMenu() {
    Send(MenuCommand{});
}

void CommandSenders::SendAutoOff() {
    Send(PatternStopCommand{});
}

void CommandSenders::SendAutoScan(int speed) {
    Send(PatternCommand{PatternCommand::Kind::Scan, speed});
}

void CommandSenders::SendAutoPan(int speed) {
    Send(PatternCommand{PatternCommand::Kind::Pan, speed});
}

void CommandSenders::SendLeftLimit() {
    Send(LimitCommand{LimitCommand::Side::Left});
}

void CommandSenders::SendRightLimit() {
    Send(LimitCommand{LimitCommand::Side::Right});
}

void CommandSenders::SendReset() {
    Send(ResetCommand{});
}
