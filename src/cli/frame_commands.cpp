#include "frame_commands.h"

#include <functional>
#include <utility>
#include <vector>

#include "command/command_senders.h"
#include "command/motion.h"

namespace {

struct Context {
    const FrameOptions& options;
    CommandSink& sink;
    CommandSenders& senders;
};

using Action = std::function<void(Context&)>;

Action Move(Motion motion) {
    return [motion](Context& c) {
        c.sink.SendTo(c.options.address, DriveFor(motion, KeypadSpeed(c.options.speed)));
    };
}

Action Call(void (CommandSenders::*sender)()) {
    return [sender](Context& c) { (c.senders.*sender)(); };
}

Action CallWithSpeed(void (CommandSenders::*sender)(int), int speed) {
    return [sender, speed](Context& c) { (c.senders.*sender)(speed); };
}

const std::vector<std::pair<QString, Action>>& Commands() {
    static const std::vector<std::pair<QString, Action>> commands{
        {QStringLiteral("stop"), [](Context& c) { c.sink.SendTo(c.options.address, Drive{}); }},
        {QStringLiteral("left"), Move(Motion::Left)},
        {QStringLiteral("right"), Move(Motion::Right)},
        {QStringLiteral("up"), Move(Motion::Up)},
        {QStringLiteral("down"), Move(Motion::Down)},
        {QStringLiteral("left-up"), Move(Motion::LeftUp)},
        {QStringLiteral("right-up"), Move(Motion::RightUp)},
        {QStringLiteral("left-down"), Move(Motion::LeftDown)},
        {QStringLiteral("right-down"), Move(Motion::RightDown)},
        {QStringLiteral("zoom-tele"), Move(Motion::ZoomTele)},
        {QStringLiteral("zoom-wide"), Move(Motion::ZoomWide)},
        {QStringLiteral("focus-far"), Move(Motion::FocusFar)},
        {QStringLiteral("focus-near"), Move(Motion::FocusNear)},
        {QStringLiteral("go-to-preset"), Call(&CommandSenders::SendGoToPreset)},
        {QStringLiteral("set-preset"), Call(&CommandSenders::SendSetPreset)},
        {QStringLiteral("clear-preset"), Call(&CommandSenders::SendClearPreset)},
        {QStringLiteral("aux-on"), Call(&CommandSenders::SendAuxOn)},
        {QStringLiteral("aux-off"), Call(&CommandSenders::SendAuxOff)},
        {QStringLiteral("menu"), Call(&CommandSenders::SendMenu)},
        {QStringLiteral("auto-off"), Call(&CommandSenders::SendAutoOff)},
        {QStringLiteral("auto-scan-1"), CallWithSpeed(&CommandSenders::SendAutoScan, 1)},
        {QStringLiteral("auto-scan-2"), CallWithSpeed(&CommandSenders::SendAutoScan, 2)},
        {QStringLiteral("auto-scan-3"), CallWithSpeed(&CommandSenders::SendAutoScan, 3)},
        {QStringLiteral("auto-pan-1"), CallWithSpeed(&CommandSenders::SendAutoPan, 1)},
        {QStringLiteral("auto-pan-2"), CallWithSpeed(&CommandSenders::SendAutoPan, 2)},
        {QStringLiteral("auto-pan-3"), CallWithSpeed(&CommandSenders::SendAutoPan, 3)},
        {QStringLiteral("left-limit"), Call(&CommandSenders::SendLeftLimit)},
        {QStringLiteral("right-limit"), Call(&CommandSenders::SendRightLimit)},
        {QStringLiteral("reset"), Call(&CommandSenders::SendReset)},
    };
    return commands;
}

}  // namespace

void ApplyFrameOption(FrameOptions& options, const QString& name, const QString& value) {
    if (name == QLatin1String("--address")) {
        options.address = ParseBoundedInteger(name, value, 0, 255);
    } else if (name == QLatin1String("--speed")) {
        options.speed = ParseBoundedInteger(name, value, 1, 100);
    } else if (name == QLatin1String("--preset")) {
        options.preset = ParseBoundedInteger(name, value, 1, 255);
    } else if (name == QLatin1String("--aux")) {
        options.aux = ParseBoundedInteger(name, value, 1, 255);
    } else {
        throw UsageError(QStringLiteral("unknown option %1").arg(name));
    }
}

QStringList FrameCommandNames() {
    QStringList names;
    for (const auto& [name, action] : Commands()) {
        names << name;
    }
    return names;
}

void SendFrameCommand(const QString& command, const FrameOptions& options, CommandSink& sink) {
    KeypadState state;
    state.current_address = static_cast<std::uint8_t>(options.address);
    state.keypad_speed = options.speed;
    state.preset_number = options.preset;
    state.aux_selection_index = options.aux - 1;
    CommandSenders senders(state, sink);
    for (const auto& [name, action] : Commands()) {
        if (name == command) {
            Context context{options, sink, senders};
            action(context);
            return;
        }
    }
    throw UsageError(QStringLiteral("unknown command \"%1\"").arg(command));
}
