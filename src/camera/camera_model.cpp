/*
 * Simulates the head and lens of one camera. Commands don't move it: the Act overloads set a mode,
 * directions, speeds or a target, and Advance then turns elapsed time into movement. ApplyPelco
 * first gives reserved presets their special meaning, while Apply takes a preset as a plain place.
 * The Idle mode covers standing still and also driving by hand; preset travel, scan and auto pan
 * have modes of their own. StopEverything returns to Idle, so whatever starts a mode must call it
 * before setting the mode.
 */
#include "camera_model.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "bearing.h"
#include "codec/codec_table.h"
#include "pelco/drive_frames.h"
#include "pelco/pelco_d.h"

namespace {

using namespace pelco_d;
using namespace reserved_presets;

constexpr double kSlowestSpeed = 0.5;     // degrees per second at speed byte 0x01
constexpr double kFastestSpeed = 60.0;    // at 0x3F
constexpr double kTurboPanSpeed = 120.0;  // at 0x40, on pan
// A preset is recalled at full speed, not by a jump.
constexpr double kTravelPanSpeed = kTurboPanSpeed;
constexpr double kTravelTiltSpeed = kFastestSpeed;
// The zoom runs its whole range, 1x to 30x, in five seconds; focus and iris theirs in three.
constexpr double kZoomSeconds = 5.0;
constexpr double kFocusSeconds = 3.0;
// Auto scan and auto pan at their three speeds, degrees per second.
constexpr double kAutoSpeeds[] = {10.0, 20.0, 40.0};
// Without stored limits, auto pan swings this far either side of where it starts.
constexpr double kDefaultAutoPanHalfWidth = 45.0;

// fmod keeps the sign of its argument, so negatives need a turn added: 370 gives 10, and -10 gives
// 350.
double Wrap360(double degrees) {
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// Moves value towards target by at most step; true once there.
bool StepTowards(double& value, double target, double step) {
    // Lands exactly on the target instead of passing it: from 9 towards 10 with a step of 3 gives
    // 10.
    if (std::abs(target - value) <= step) {
        value = target;
        return true;
    }
    value += target > value ? step : -step;
    return false;
}

// Zoom changes by a factor, not by a sum, so its rate is in logarithms: ln(30) / 5, about 0.68 per
// second. Each doubling then takes the same time, at the wide end or the long one.
double ZoomRatePerSecond() {
    return std::log(CameraModel::kHighestZoom / CameraModel::kLowestZoom) / kZoomSeconds;
}

int Sign(double value) {
    // Differences under a billionth count as zero, so rounding errors don't show as movement.
    return value > 1e-9 ? 1 : (value < -1e-9 ? -1 : 0);
}

}  // namespace

double DegreesPerSecond(std::uint8_t speed_byte, bool pan) {
    if (speed_byte == 0) {
        return 0.0;
    }
    // Bytes above the top step mean turbo, which only pan has; tilt stays at its fastest speed.
    if (speed_byte > pelco_d::kTopSpeed) {
        return pan ? kTurboPanSpeed : kFastestSpeed;
    }
    // The speed grows with the square of the step, which leaves fine control at the slow end: byte
    // 1 gives 0.5 degrees per second, 32 gives 0.5 + 59.5 * 0.25 = 15.375, and 63 gives 60.
    const double step = (speed_byte - 1) / 62.0;
    return kSlowestSpeed + (kFastestSpeed - kSlowestSpeed) * step * step;
}

double DegreesPerSecond(const Speed& speed, bool pan, bool turbo) {
    if (speed.IsZero()) {
        return 0.0;
    }
    // Capped at the top step, so that a plain speed can't slip into the turbo range. With turbo
    // the step doesn't matter, but a zero speed has already returned 0.
    const int step = std::min(speed.Steps(pelco_d::kTopSpeed), int{pelco_d::kTopSpeed});
    return DegreesPerSecond(turbo ? pelco_d::kTurboSpeed : static_cast<std::uint8_t>(step), pan);
}

void CameraModel::Apply(const CameraCommand& command) {
    // Picks the Act overload for the type the command holds; a type without one fails to compile.
    std::visit([this](const auto& each) { Act(each); }, command);
}

void CameraModel::ApplyPelco(const CameraCommand& command) {
    const auto* preset = std::get_if<PresetCommand>(&command);
    // Clearing has no reserved meaning, so it goes on as for any other preset.
    if (preset == nullptr || preset->action == PresetCommand::Action::Clear) {
        Apply(command);
        return;
    }
    // Empty when the preset only chose a speed: ReservedPreset has stored it and there is nothing
    // to carry out.
    if (const std::optional<CameraCommand> meaning = ReservedPreset(*preset)) {
        Apply(*meaning);
    }
}

void CameraModel::SetZoomSpeed(int step) {
    m_zoom_speed = std::clamp(step, 0, int{kTopLensSpeed});
}

void CameraModel::Apply(const CommandFrame& frame) {
    // A frame that does not decode as a command may still set the zoom speed; one that does
    // neither is ignored.
    if (const std::optional<DecodedFrame> decoded = CodecFor(Protocol::PelcoD).Decode(frame)) {
        ApplyPelco(decoded->command);
    } else if (const std::optional<int> zoom_speed = ZoomSpeedOfFrame(frame)) {
        SetZoomSpeed(*zoom_speed);
    }
}

std::optional<CameraCommand> CameraModel::ReservedPreset(const PresetCommand& preset) {
    const int number = preset.number;
    // Storing is settled before the ranges below, so storing a speed preset saves a place and does
    // not choose a speed.
    if (preset.action == PresetCommand::Action::Store) {
        if (number == kLimitOrReset || number == kRightLimit) {
            return LimitCommand{number == kLimitOrReset ? LimitCommand::Side::Left
                                                        : LimitCommand::Side::Right};
        }
        return PresetCommand{preset};  // the other reserved numbers store places as any other
    }
    // Three numbers in a row choose speeds 1 to 3: the first plus 2 gives 3. The choice waits for
    // the next start preset and doesn't alter a scan already running.
    if (number >= kAutoScanSpeed1 && number < kAutoScanSpeed1 + 3) {
        m_chosen_scan_speed = number - kAutoScanSpeed1 + 1;
        return std::nullopt;
    }
    if (number >= kAutoPanSpeed1 && number < kAutoPanSpeed1 + 3) {
        m_chosen_auto_pan_speed = number - kAutoPanSpeed1 + 1;
        return std::nullopt;
    }
    switch (number) {
        case kMenu:
            return MenuCommand{};
        case kAutoOff:
            return PatternStopCommand{};
        case kAutoScanStart:
            return PatternCommand{PatternCommand::Kind::Scan, m_chosen_scan_speed};
        case kAutoPanStart:
            return PatternCommand{PatternCommand::Kind::Pan, m_chosen_auto_pan_speed};
        // These act on the output that was switched last, as Act(AuxCommand) recorded it.
        case kAuxOnFollowUp:
        case kAuxOffFollowUp:
            return AuxCommand{number == kAuxOnFollowUp, m_last_aux};
        // The same number means reset when recalled and the left limit when stored.
        case kLimitOrReset:
            return ResetCommand{};
        default:
            return PresetCommand{preset};  // a place, as any other number
    }
}

void CameraModel::Act(const Drive& drive) {
    // Tilt runs downwards on this model's scale.
    const int tilt = -drive.tilt.Sign();
    // Each command moves the cursor by one line whatever its speed, and the cursor stops at the
    // first and last lines.
    if (m_menu_open) {
        // The open menu takes up and down as its cursor; nothing else moves the head.
        m_menu_cursor = std::clamp(m_menu_cursor + tilt, 0, kMenuLines - 1);
        StopEverything();
        return;
    }
    // Every motion command, the stop included, takes over from presets, scans and pans.
    StopEverything();
    // Set after StopEverything, which zeroes the directions. Direction and speed are kept apart:
    // the sign goes here, the size into the speeds below.
    m_pan_direction = drive.pan.Sign();
    m_tilt_direction = tilt;
    m_pan_speed = DegreesPerSecond(drive.pan, true, drive.pan_turbo);
    m_tilt_speed = DegreesPerSecond(drive.tilt, false, false);
    m_zoom_direction = drive.zoom.Sign();
    m_focus_direction = drive.focus.Sign();
    m_iris_direction = drive.iris.Sign();
}

// Changes only the axes named, so a zoom goes on while pan and tilt get a new command. With the
// menu open, pan and tilt move the cursor, but zoom and focus still work.
void CameraModel::ApplyDriveAxes(const Drive& drive, DriveAxes axes) {
    if (axes == DriveAxes::PanTilt && m_menu_open) {
        m_menu_cursor = std::clamp(m_menu_cursor - drive.tilt.Sign(), 0, kMenuLines - 1);
        return;
    }
    // Only a travel, scan or auto pan is broken off. In Idle, stopping everything would also halt
    // the axes that this command doesn't name.
    if (m_mode != CameraMode::Idle) {
        StopEverything();
    }
    switch (axes) {
        case DriveAxes::PanTilt:
            m_pan_direction = drive.pan.Sign();
            m_tilt_direction = -drive.tilt.Sign();
            m_pan_speed = DegreesPerSecond(drive.pan, true, drive.pan_turbo);
            m_tilt_speed = DegreesPerSecond(drive.tilt, false, false);
            break;
        case DriveAxes::Zoom:
            m_zoom_direction = drive.zoom.Sign();
            break;
        case DriveAxes::Focus:
            m_focus_direction = drive.focus.Sign();
            break;
        case DriveAxes::None:
            break;
    }
}

void CameraModel::Act(const PresetCommand& preset) {
    // Numbers start at 1. The check must come before the cast below, which would turn a negative
    // number into a huge index.
    if (preset.number < 1 || preset.number >= static_cast<int>(m_presets.size())) {
        return;
    }
    std::optional<CameraPose>& place = m_presets[static_cast<std::size_t>(preset.number)];
    switch (preset.action) {
        case PresetCommand::Action::Store:
            place = m_pose;
            return;
        case PresetCommand::Action::Clear:
            place.reset();
            return;
        case PresetCommand::Action::Recall:
            // Recalling an empty place does nothing at all, so a movement under way goes on. A
            // speed of zero means none was given and travels at full share; 500 steps of 1000 give
            // 0.5, that is 60 degrees per second on pan.
            if (place) {
                // A recall at a speed of its own turns the head at that share of the top.
                StartTravel(*place,
                            preset.speed.IsZero() ? 1.0 : preset.speed.Steps(1000) / 1000.0);
            }
            return;
    }
}

void CameraModel::Act(const AuxCommand& aux) {
    // A number out of range is ignored and also leaves the last output as it was.
    if (aux.number >= 1 && aux.number <= kAuxOutputs) {
        m_aux[static_cast<std::size_t>(aux.number)] = aux.on;
        m_last_aux = aux.number;
    }
}

void CameraModel::Act(const MenuCommand& menu) {
    // A command that doesn't say open or closed toggles the menu.
    m_menu_open = menu.open.value_or(!m_menu_open);
    m_menu_cursor = 0;
    StopEverything();
}

void CameraModel::Act(const PatternStopCommand&) {
    StopEverything();
}

void CameraModel::Act(const PatternCommand& pattern) {
    // Advance uses the speed less one as an index into kAutoSpeeds, so it must stay within 1 to 3.
    const int speed = std::clamp(pattern.speed, 1, 3);
    if (pattern.kind == PatternCommand::Kind::Scan) {
        StopEverything();
        m_scan_speed = speed;
        m_mode = CameraMode::Scan;
        return;
    }
    m_auto_pan_speed = speed;
    StartAutoPan();
}

// Stores the present pan as one end of the swing. Auto pan uses stored limits only when both are
// there.
void CameraModel::Act(const LimitCommand& limit) {
    (limit.side == LimitCommand::Side::Left ? m_left_limit : m_right_limit) = m_pose.pan;
}

void CameraModel::Act(const ResetCommand&) {
    // Everything stops, the menu closes, and the head goes home.
    m_menu_open = false;
    // The head travels home over time, as for a preset. Stored places and limits are kept.
    StartTravel(CameraPose{});
}

void CameraModel::StartTravel(const CameraPose& target, double share) {
    StopEverything();
    m_travel_target = target;
    m_travel_share = share;
    // Set last, since StopEverything has just made the mode Idle.
    m_mode = CameraMode::Preset;
}

void CameraModel::StartAutoPan() {
    StopEverything();
    // With one limit missing, both are replaced, and they remain for later runs. From pan 10 the
    // swing is set from 325 to 55.
    if (!m_left_limit || !m_right_limit) {
        m_left_limit = Wrap360(m_pose.pan - kDefaultAutoPanHalfWidth);
        m_right_limit = Wrap360(m_pose.pan + kDefaultAutoPanHalfWidth);
    }
    m_auto_pan_heading = 1;
    m_mode = CameraMode::Pan;
}

// Clears the directions but not the speeds, which have no effect without a direction. The menu,
// the places and the limits are untouched.
void CameraModel::StopEverything() {
    m_mode = CameraMode::Idle;
    m_pan_direction = 0;
    m_tilt_direction = 0;
    m_zoom_direction = 0;
    m_focus_direction = 0;
    m_iris_direction = 0;
}

void CameraModel::Advance(double seconds) {
    if (seconds <= 0) {
        return;
    }
    switch (m_mode) {
        case CameraMode::Idle: {
            // Pan goes round without end, while tilt, zoom, focus and iris stop at the ends of
            // their ranges.
            m_pose.pan = Wrap360(m_pose.pan + m_pan_direction * m_pan_speed * seconds);
            m_pose.tilt = std::clamp(m_pose.tilt + m_tilt_direction * m_tilt_speed * seconds,
                                     kLowestTilt, kHighestTilt);
            // Speed step 0 gives a quarter of the full rate, and step 3 the full rate.
            const double rate = ZoomRatePerSecond() * (m_zoom_speed + 1) / 4.0;
            // Multiplying by an exponential makes the result independent of how the time is cut
            // into ticks. At the full rate, one second in from 1x gives about 1.97x.
            m_pose.zoom = std::clamp(m_pose.zoom * std::exp(m_zoom_direction * rate * seconds),
                                     kLowestZoom, kHighestZoom);
            m_focus = std::clamp(m_focus + m_focus_direction * seconds / kFocusSeconds, 0.0, 1.0);
            m_iris = std::clamp(m_iris + m_iris_direction * seconds / kFocusSeconds, 0.0, 1.0);
            break;
        }
        case CameraMode::Preset:
            AdvanceTravel(seconds);
            break;
        case CameraMode::Scan:
            m_pose.pan = Wrap360(m_pose.pan + kAutoSpeeds[m_scan_speed - 1] * seconds);
            break;
        case CameraMode::Pan:
            AdvanceAutoPan(seconds);
            break;
    }
}

void CameraModel::AdvanceTravel(double seconds) {
    // The sign gives the direction of the shorter way round. From 350 to 10 the turn is +20; a
    // tenth of a second at 120 degrees per second leaves 8, so the new pan is 10 - 8 = 2.
    const double turn = ShortestTurn(m_pose.pan, m_travel_target.pan);
    double pan_left = std::abs(turn);
    const bool pan_there = StepTowards(pan_left, 0.0, kTravelPanSpeed * m_travel_share * seconds);
    m_pose.pan = Wrap360(m_travel_target.pan - Sign(turn) * pan_left);
    const bool tilt_there =
        StepTowards(m_pose.tilt, m_travel_target.tilt, kTravelTiltSpeed * m_travel_share * seconds);
    // Zoom steps in logarithms, as in hand driving. The travel share slows pan and tilt but not
    // zoom.
    double log_zoom = std::log(m_pose.zoom);
    const bool zoom_there =
        StepTowards(log_zoom, std::log(m_travel_target.zoom), ZoomRatePerSecond() * seconds);
    m_pose.zoom = std::exp(log_zoom);
    // The axes arrive at different times, and the travel lasts until the slowest is there. Copying
    // the target then removes what rounding the logarithm and its inverse left behind.
    if (pan_there && tilt_there && zoom_there) {
        m_pose = m_travel_target;
        m_mode = CameraMode::Idle;
    }
}

void CameraModel::AdvanceAutoPan(double seconds) {
    const double left = *m_left_limit;
    // Wrapping makes an arc across north come out right: from 350 to 10 is 20 degrees. Equal
    // limits give 0, which is taken as a whole circle.
    double width = Wrap360(*m_right_limit - left);
    if (width == 0.0) {
        width = 360.0;
    }
    // Along the arc from the left limit, clockwise, to the right limit; a turn at either end.
    double along = Wrap360(m_pose.pan - left);
    along += m_auto_pan_heading * kAutoSpeeds[m_auto_pan_speed - 1] * seconds;
    if (m_auto_pan_heading > 0 && along >= width) {
        // What goes past the end is turned back: with a width of 90, a step of 10 from 85 reaches
        // 95 and ends at 85, heading back.
        along = width - (along - width);
        m_auto_pan_heading = -1;
    } else if (m_auto_pan_heading < 0 && along <= 0.0) {
        along = -along;
        m_auto_pan_heading = 1;
    }
    m_pose.pan = Wrap360(left + along);
}

QString CameraModel::Moving() const {
    int pan = 0;
    int tilt = 0;
    switch (m_mode) {
        case CameraMode::Idle:
            // A direction with zero speed is no movement, so both are looked at.
            pan = m_pan_speed > 0 ? m_pan_direction : 0;
            tilt = m_tilt_speed > 0 ? m_tilt_direction : 0;
            // A head against its stop does not move further that way.
            if ((tilt < 0 && m_pose.tilt <= kLowestTilt) ||
                (tilt > 0 && m_pose.tilt >= kHighestTilt)) {
                tilt = 0;
            }
            break;
        case CameraMode::Preset:
            // Told from the way still to go. Zoom isn't reported, so a travel with only zoom left
            // gives "none".
            pan = Sign(ShortestTurn(m_pose.pan, m_travel_target.pan));
            tilt = Sign(m_travel_target.tilt - m_pose.tilt);
            break;
        case CameraMode::Scan:
            pan = 1;
            break;
        case CameraMode::Pan:
            pan = m_auto_pan_heading;
            break;
    }
    QStringList parts;
    if (pan != 0) {
        parts << (pan > 0 ? QStringLiteral("right") : QStringLiteral("left"));
    }
    if (tilt != 0) {
        parts << (tilt > 0 ? QStringLiteral("down") : QStringLiteral("up"));
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char('-'));
}

std::vector<int> CameraModel::AuxOn() const {
    std::vector<int> on;
    // Outputs count from 1, so slot 0 is skipped.
    for (int output = 1; output <= kAuxOutputs; ++output) {
        if (m_aux[static_cast<std::size_t>(output)]) {
            on.push_back(output);
        }
    }
    return on;
}

std::optional<CameraPose> CameraModel::Preset(int number) const {
    // Needs m_presets to hold at least 256 places. Number 0 passes, but Act(PresetCommand) refuses
    // to store there.
    if (number < 0 || number > 255) {
        return std::nullopt;
    }
    return m_presets[static_cast<std::size_t>(number)];
}
