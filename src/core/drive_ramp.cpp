#include "drive_ramp.h"

#include <cmath>

namespace {

// Fine enough that a step of any protocol's scale is reached exactly.
constexpr int kFraction = 10000;

double FractionOf(const Speed& speed) {
    return speed.Sign() * static_cast<double>(speed.Steps(kFraction)) / kFraction;
}

// A moving axis never rounds to still: its slowest speed is the first step of the scale.
Speed SpeedOf(double fraction) {
    long numerator = std::lround(fraction * kFraction);
    if (numerator == 0 && fraction != 0) {
        numerator = fraction > 0 ? 1 : -1;
    }
    return {static_cast<int>(numerator), kFraction};
}

}  // namespace

DriveRamp::Step DriveRamp::Aim(int camera, const Drive& target, std::chrono::milliseconds ramp,
                               bool hard_stop) {
    const Axes sent = m_sent[camera];
    const Axes wanted{FractionOf(target.pan), FractionOf(target.tilt)};
    const bool pan_tilt_change = sent.pan != wanted.pan || sent.tilt != wanted.tilt;
    if (ramp <= std::chrono::milliseconds::zero() || !pan_tilt_change ||
        (hard_stop && target.IsStop())) {
        m_ramps.erase(camera);
        m_sent[camera] = wanted;
        return {target, false};
    }
    Ramp& next = m_ramps[camera];
    next.from = sent;
    next.target = target;
    next.step = 0;
    next.steps = static_cast<int>((ramp + kStep - std::chrono::milliseconds{1}) / kStep);
    return StepOf(camera, next);
}

std::optional<DriveRamp::Step> DriveRamp::Next(int camera) {
    const auto found = m_ramps.find(camera);
    if (found == m_ramps.end()) {
        return std::nullopt;
    }
    return StepOf(camera, found->second);
}

DriveRamp::Step DriveRamp::StepOf(int camera, Ramp& ramp) {
    ++ramp.step;
    if (ramp.step >= ramp.steps) {
        const Drive target = ramp.target;
        m_sent[camera] = {FractionOf(target.pan), FractionOf(target.tilt)};
        m_ramps.erase(camera);
        return {target, false};
    }
    const double share = static_cast<double>(ramp.step) / ramp.steps;
    const Axes wanted{FractionOf(ramp.target.pan), FractionOf(ramp.target.tilt)};
    const Axes now{ramp.from.pan + (wanted.pan - ramp.from.pan) * share,
                   ramp.from.tilt + (wanted.tilt - ramp.from.tilt) * share};
    Drive drive = ramp.target;
    drive.pan = SpeedOf(now.pan);
    drive.tilt = SpeedOf(now.tilt);
    m_sent[camera] = now;
    return {drive, true};
}

void DriveRamp::Cancel(int camera) {
    m_ramps.erase(camera);
    m_sent.erase(camera);
}
