#include "command/camera_command.h"

namespace {

struct NameOf {
    const char* operator()(const Drive& drive) const { return drive.IsStop() ? "stop" : "motion"; }
    const char* operator()(const PresetCommand& preset) const {
        switch (preset.action) {
            case PresetCommand::Action::Store:
                return "preset store";
            case PresetCommand::Action::Recall:
                return preset.speed.IsZero() ? "preset recall" : "preset recall at a speed";
            case PresetCommand::Action::Clear:
                return "preset clear";
        }
        return "preset";
    }
    const char* operator()(const AuxCommand& aux) const { return aux.on ? "AUX on" : "AUX off"; }
    const char* operator()(const MenuCommand&) const { return "menu"; }
    const char* operator()(const PatternStopCommand&) const { return "auto off"; }
    const char* operator()(const PatternCommand& pattern) const {
        return pattern.kind == PatternCommand::Kind::Scan ? "auto scan" : "auto pan";
    }
    const char* operator()(const LimitCommand& limit) const {
        return limit.side == LimitCommand::Side::Left ? "left limit" : "right limit";
    }
    const char* operator()(const ResetCommand&) const { return "reset"; }
};

}  // namespace

const char* CommandName(const CameraCommand& command) {
    return std::visit(NameOf{}, command);
}
