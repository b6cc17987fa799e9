#pragma once

#include <chrono>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>

#include "command/camera_command.h"

// The longest hold a press may ask, and the one it gets when it says none (as the remote
// control's presses).
inline constexpr std::chrono::milliseconds kLongestLease{10000};
inline constexpr std::chrono::milliseconds kDefaultLease{1000};
// The highest camera number a site can own: as a camera row's.
inline constexpr int kHighestSiteCamera = 255;

// What a desk asks the site for one camera, in the operator's terms: the site decides whether
// the desk may, and is the only one that talks to the camera.
struct Intent {
    enum class Kind {
        Press,    // a motion held for the lease, renewed while held
        Release,  // the held motion let go
        Stop,     // the camera still, whatever moves it (without a camera: every one the desk
                  // holds)
        Take,     // control without moving
        Free,     // control given up (an administrator's frees it from any desk)
        Command,  // any other camera command: presets, AUX, menu, patterns, limits, reset
    };
    Kind kind = Kind::Take;
    std::optional<int> camera;
    // Press: the motion, never still.
    Drive drive;
    // Press: how long it holds unless renewed.
    std::chrono::milliseconds hold = kDefaultLease;
    // Press: a renewal of a held press, sent without delivery guarantee and answered only when
    // refused.
    bool renewal = false;
    // Command: anything but a drive.
    CameraCommand command;
};

// Where an intent comes from within its desk (one run of a program: a session) and its place
// there: the site acts on no intent older than one it already acted on from that session, so
// that a renewal overtaken by the release after it cannot start the camera again.
struct IntentStamp {
    QString session;
    qint64 seq = 0;
    bool operator==(const IntentStamp&) const = default;
};

// The intent's name in its message: "press", "release", "stop", "take", "free", or the
// command's ("preset", "aux", "menu", "pattern", "pattern-stop", "limit", "reset").
QString IntentName(const Intent& intent);

// {"session":...,"seq":...,"intent":"press","camera":5,"drive":{"pan":-50,...},"hold_ms":1000}
// Speeds are percent of the camera's top speed, -100 to 100, signed for the direction (pan +
// right, tilt + up, zoom + tele, focus + far, iris + open).
QByteArray IntentJson(const Intent& intent, const IntentStamp& stamp);

// A message read as an intent: its stamp whenever it could be read (so that a refusal can be
// answered), and the intent or why it is none.
struct ParsedIntent {
    IntentStamp stamp;
    std::variant<Intent, QString> intent;
};
// Nothing is assumed: a field unknown to the intent, of the wrong type or out of range is an
// error that names it.
ParsedIntent ParseIntent(const QByteArray& message);

// The intent that asks the site for a camera command: a moving drive is a press (with the
// lease), a still one the stop.
Intent IntentFor(int camera, const CameraCommand& command,
                 std::chrono::milliseconds hold = kDefaultLease);
