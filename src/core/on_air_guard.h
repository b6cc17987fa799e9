#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "command/camera_command.h"
#include "settings/on_air_settings.h"
#include "tally/tally.h"

// Whether a command may go to a camera the switcher has on air. The viewers see every move of
// the program camera, so a preset recall or a move that starts it needs a deliberate act: with
// the guard at "warn", a move goes only while the modifier is held (or a remote client says it
// means it), and a recall only when its preset is asked for twice within a second; at "block"
// neither goes. A stop, and a drive to a camera that moves already (the rest of a move that
// began before the camera went on air, a ramp's steps), always go: the guard never leaves a
// camera moving. Stores, AUX, the menu and the rest do not move the picture and go too.
class OnAirGuard {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSecondPress{1000};

    struct Answer {
        bool allowed = true;
        // Why not, for the operator and remote clients.
        QString reason;
    };

    void SetMode(TallySettings::Guard mode) { m_mode = mode; }
    TallySettings::Guard Mode() const { return m_mode; }

    // Whether the command may go to the camera, whose tally is given, which moves already or
    // not, with the modifier held (or the client's word) or not. A recall refused is remembered,
    // so that the same recall within a second goes.
    Answer Ask(int camera, const CameraCommand& command, Tally tally, bool moving, bool deliberate,
               Clock::time_point now);

private:
    struct Recall {
        int camera = 0;
        int preset = 0;
        Clock::time_point when;
    };

    TallySettings::Guard m_mode = TallySettings::Guard::Warn;
    std::optional<Recall> m_refused_recall;
};
