#include "on_air_guard.h"

namespace {

// What the command does to the picture: starts a move, recalls a preset, or neither.
enum class Effect { Move, Recall, None };

Effect EffectOf(const CameraCommand& command) {
    if (const auto* drive = std::get_if<Drive>(&command)) {
        return drive->IsStop() ? Effect::None : Effect::Move;
    }
    if (const auto* preset = std::get_if<PresetCommand>(&command)) {
        return preset->action == PresetCommand::Action::Recall ? Effect::Recall : Effect::None;
    }
    if (std::holds_alternative<PatternCommand>(command) ||
        std::holds_alternative<ResetCommand>(command)) {
        return Effect::Move;
    }
    return Effect::None;
}

}  // namespace

OnAirGuard::Answer OnAirGuard::Ask(int camera, const CameraCommand& command, Tally tally,
                                   bool moving, bool deliberate, Clock::time_point now) {
    const Effect effect = EffectOf(command);
    if (m_mode == TallySettings::Guard::Off || tally != Tally::Program || effect == Effect::None ||
        (effect == Effect::Move && moving)) {
        return {};
    }
    if (m_mode == TallySettings::Guard::Block) {
        return {false, QStringLiteral("camera %1 is on air: moves and preset recalls on it are "
                                      "blocked")
                           .arg(camera)};
    }
    if (deliberate) {
        return {};
    }
    if (effect == Effect::Move) {
        return {false, QStringLiteral("camera %1 is on air: hold Shift to move it").arg(camera)};
    }
    const int preset = std::get<PresetCommand>(command).number;
    if (m_refused_recall && m_refused_recall->camera == camera &&
        m_refused_recall->preset == preset && now - m_refused_recall->when <= kSecondPress) {
        m_refused_recall.reset();
        return {};
    }
    m_refused_recall = Recall{camera, preset, now};
    return {false, QStringLiteral(
                       "camera %1 is on air: press preset %2 again within a second to recall it")
                       .arg(camera)
                       .arg(preset)};
}
