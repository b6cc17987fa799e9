#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "command/camera_command.h"
#include "pelco/command_frame.h"

// What the head is doing beyond plain motion commands.
enum class CameraMode { Idle, Preset, Scan, Pan };

// The axes one drive message sets, on protocols that drive them apart (VISCA); the others keep
// what they were doing.
enum class DriveAxes { None, PanTilt, Zoom, Focus };

// Where the head and the lens stand: pan 0..360° (clockwise from the scene's north), tilt 0° at
// the horizon to 90° straight down, zoom 1x to 30x.
struct CameraPose {
    double pan = 0.0;
    double tilt = 0.0;
    double zoom = 1.0;
    bool operator==(const CameraPose&) const = default;
};

// The pan or tilt speed in degrees per second for a speed byte: 0 stands still; 0x01..0x3F run
// from 0.5°/s to 60°/s on a square curve (fine control at the low end, as cameras have); 0x40,
// turbo, is 120°/s on pan and the top speed on tilt.
double DegreesPerSecond(std::uint8_t speed_byte, bool pan);
// The same for a speed as a fraction of the top, on the same curve (a fraction lands on the Pelco
// step it would be sent as, so every protocol's cameras move alike at the same keypad speed).
double DegreesPerSecond(const Speed& speed, bool pan, bool turbo);

// One simulated pan/tilt/zoom camera: it takes the frames for its address and moves as the frames
// say, at the speeds they carry, over the time it is given.
class CameraModel {
public:
    static constexpr double kLowestZoom = 1.0;
    static constexpr double kHighestZoom = 30.0;
    static constexpr double kLowestTilt = 0.0;
    static constexpr double kHighestTilt = 90.0;
    static constexpr int kAuxOutputs = 8;
    static constexpr int kMenuLines = 6;

    // Acts on one command for this camera, as any camera does.
    void Apply(const CameraCommand& command);
    // Acts on a command as a Pelco dome reads it: some preset numbers are not places but its
    // menu, its scan and pan patterns (with their speeds chosen by presets before them), the AUX
    // follow-ups, the limits and the reset.
    void ApplyPelco(const CameraCommand& command);
    // Acts on the part of a drive the axes name, leaving the other axes as they run; any part
    // ends a preset's travel, a scan and a pan.
    void ApplyDriveAxes(const Drive& drive, DriveAxes axes);
    // The head turns to its home position (VISCA's Home), the lens and the menu as they are.
    void GoHome() { StartTravel(CameraPose{0.0, 0.0, m_pose.zoom}); }
    // Acts on one whole Pelco-D frame for this camera (address and checksum already checked); a
    // frame whose command has no neutral form is ignored.
    void Apply(const CommandFrame& frame);
    // Pelco's Set Zoom Speed: from now on a zoom runs at step 0 (a quarter of the top) to 3 (the
    // top, as before any is set); a preset's travel keeps the top.
    void SetZoomSpeed(int step);
    int ZoomSpeed() const { return m_zoom_speed; }
    // Moves on by the given time.
    void Advance(double seconds);

    const CameraPose& Pose() const { return m_pose; }
    double Focus() const { return m_focus; }
    double Iris() const { return m_iris; }
    CameraMode Mode() const { return m_mode; }
    // Which way the head turns now: "left", "right", "up", "down", "left-up" ... or "none".
    QString Moving() const;
    // The AUX outputs that are on, 1..8, in order.
    std::vector<int> AuxOn() const;
    bool MenuOpen() const { return m_menu_open; }
    int MenuCursor() const { return m_menu_cursor; }
    std::optional<CameraPose> Preset(int number) const;
    std::optional<double> LeftLimit() const { return m_left_limit; }
    std::optional<double> RightLimit() const { return m_right_limit; }

private:
    void Act(const Drive& drive);
    void Act(const PresetCommand& preset);
    void Act(const AuxCommand& aux);
    void Act(const MenuCommand& menu);
    void Act(const PatternStopCommand& stop);
    void Act(const PatternCommand& pattern);
    void Act(const LimitCommand& limit);
    void Act(const ResetCommand& reset);
    // What a Pelco dome does for a preset store or recall: the command a reserved number stands
    // for, the preset itself for a place, or nothing when it only chooses a pattern's speed (kept
    // for the pattern's start).
    std::optional<CameraCommand> ReservedPreset(const PresetCommand& preset);
    // share: of the travel's top pan and tilt speed (a recall's own speed).
    void StartTravel(const CameraPose& target, double share = 1.0);
    void StartAutoPan();
    void StopEverything();
    void AdvanceTravel(double seconds);
    void AdvanceAutoPan(double seconds);

    CameraPose m_pose;
    double m_focus = 0.5;  // 0 nearest .. 1 farthest
    double m_iris = 0.5;   // 0 closed .. 1 open
    CameraMode m_mode = CameraMode::Idle;

    // What the last standard command asks for: a direction (-1, 0, +1) and a speed for each.
    int m_pan_direction = 0;   // +1 right
    int m_tilt_direction = 0;  // +1 down
    double m_pan_speed = 0.0;
    double m_tilt_speed = 0.0;
    int m_zoom_direction = 0;   // +1 tele
    int m_zoom_speed = 3;       // Pelco's step, 0..3
    int m_focus_direction = 0;  // +1 far
    int m_iris_direction = 0;   // +1 open

    CameraPose m_travel_target;
    double m_travel_share = 1.0;
    int m_scan_speed = 1;             // 1..3, of the running scan
    int m_auto_pan_speed = 1;         // 1..3, of the running pan
    int m_chosen_scan_speed = 1;      // picked by Pelco's go to preset 71/72/73
    int m_chosen_auto_pan_speed = 1;  // picked by Pelco's go to preset 75/76/77
    int m_auto_pan_heading = 1;       // +1 towards the right limit
    std::optional<double> m_left_limit;
    std::optional<double> m_right_limit;

    std::array<std::optional<CameraPose>, 256> m_presets{};
    std::array<bool, kAuxOutputs + 1> m_aux{};  // index 1..8
    int m_last_aux = 1;
    bool m_menu_open = false;
    int m_menu_cursor = 0;
};
