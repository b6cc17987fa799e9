#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include "command/camera_command.h"
#include "command/motion.h"
#include "remote_limits.h"
#include "tally/tally.h"

// What a remote client asks, one kind per route under /api/v1 and per WebSocket command.
enum class RemoteAction {
    State,
    Select,
    Move,
    Press,
    Release,
    Stop,
    Preset,
    Aux,
    Menu,
    Speed,
    Presets,
    Tally,
};

// The route's (and the WebSocket command's) name: "state", "press" ...
const char* RemoteActionName(RemoteAction action);
std::optional<RemoteAction> RemoteActionNamed(const QString& name);

// How long a press holds its motion unless renewed, and a move lasts, when the request does not
// say; and the most either may ask.
inline constexpr std::chrono::milliseconds kDefaultPressHold{1000};
inline constexpr std::chrono::milliseconds kDefaultMoveDuration{500};
inline constexpr std::chrono::milliseconds kLongestHold{10000};
inline constexpr int kHighestAuxNumber = 8;
// The longest name a preset keeps, as a camera's.
inline constexpr int kLongestPresetName = 32;

// A request that passed every check: the numbers are in range and the motion is one of the
// twelve. A field the request left out is empty here, for the one who runs it to fill in.
struct RemoteRequest {
    RemoteAction action = RemoteAction::State;
    std::optional<int> camera;  // 1..64; none: the keypad's camera (for stop: every camera)
    Motion motion = Motion::Right;
    std::chrono::milliseconds hold{0};  // press and move
    std::optional<int> speed;           // 1..100 on the keypad's scale; none: the keypad's speed
    PresetCommand::Action preset_action = PresetCommand::Action::Recall;
    int number = 1;  // preset 1..255, AUX 1..8
    bool on = true;  // AUX
    // Presets: the names to keep for the camera from now on (preset number to name); none only
    // asks for them.
    std::optional<std::map<int, QString>> preset_names;
    // Tally: what the camera is on.
    Tally tally = Tally::None;
    // Press, move and preset: the client means it, as the operator holding the modifier does
    // (the on-air guard at "warn" lets it through).
    bool confirm = false;
};

// Why a request was refused: the HTTP status, the field at fault (empty for the body as a
// whole) and a sentence for the client.
struct RequestError {
    int status = 400;
    QString field;
    QString message;
};

using ParsedRequest = std::variant<RemoteRequest, RequestError>;

// Reads a request's JSON body (an empty body is an empty object). Nothing is assumed: a
// malformed body, an unknown or mistyped field, a number out of range is an error naming it; a
// camera beyond 1..64 is 404, a body over kMaxRequestBody 413.
ParsedRequest ParseRequest(RemoteAction action, const QByteArray& body);

// Why a text cannot be a preset's name (too long, a control character, space at either end);
// nothing when it can. An empty name is none.
std::optional<QString> PresetNameProblem(const QString& name);

// A WebSocket message: {"id": ..., "command": "press", ...the route's fields}. The id is
// returned whatever else is wrong with the message, so that the reply can carry it: also that of
// a message over kMaxRequestBody (refused with 413), which is read up to kMaxWebSocketMessage
// for it.
// {"command": "watch-wire", "on": true} (on may be left out; false ends it) asks for every frame
// of the wire tap on the connection: watch_wire is then set and the request is an empty one.
struct ParsedMessage {
    QJsonValue id;
    ParsedRequest request;
    std::optional<bool> watch_wire;
};
ParsedMessage ParseMessage(const QByteArray& text);
