#include "remote_request.h"

#include <array>
#include <cmath>
#include <utility>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "links/address_list.h"

namespace {

constexpr std::array<std::pair<RemoteAction, const char*>, 12> kActionNames{{
    {RemoteAction::State, "state"},
    {RemoteAction::Select, "select"},
    {RemoteAction::Move, "move"},
    {RemoteAction::Press, "press"},
    {RemoteAction::Release, "release"},
    {RemoteAction::Stop, "stop"},
    {RemoteAction::Preset, "preset"},
    {RemoteAction::Aux, "aux"},
    {RemoteAction::Menu, "menu"},
    {RemoteAction::Speed, "speed"},
    {RemoteAction::Presets, "presets"},
    {RemoteAction::Tally, "tally"},
}};

constexpr std::array<Motion, 12> kMotions{
    Motion::Left,     Motion::Right,    Motion::Up,       Motion::Down,
    Motion::LeftUp,   Motion::RightUp,  Motion::LeftDown, Motion::RightDown,
    Motion::ZoomTele, Motion::ZoomWide, Motion::FocusFar, Motion::FocusNear,
};

RequestError Bad(const QString& field, const QString& message) {
    return {400, field, message};
}

// The fields each action takes; any other is an error, so that a misspelt "hold_ms" is not
// quietly the default. Made once: a command is parsed on its way to the camera.
const QStringList& FieldsOf(RemoteAction action) {
    static const QStringList none;
    static const QStringList camera{QStringLiteral("camera")};
    static const QStringList move{QStringLiteral("camera"), QStringLiteral("motion"),
                                  QStringLiteral("duration_ms"), QStringLiteral("speed"),
                                  QStringLiteral("confirm")};
    static const QStringList press{QStringLiteral("camera"), QStringLiteral("motion"),
                                   QStringLiteral("hold_ms"), QStringLiteral("speed"),
                                   QStringLiteral("confirm")};
    static const QStringList preset{QStringLiteral("camera"), QStringLiteral("number"),
                                    QStringLiteral("action"), QStringLiteral("confirm")};
    static const QStringList tally{QStringLiteral("camera"), QStringLiteral("tally")};
    static const QStringList aux{QStringLiteral("camera"), QStringLiteral("number"),
                                 QStringLiteral("on")};
    static const QStringList speed{QStringLiteral("speed")};
    static const QStringList presets{QStringLiteral("camera"), QStringLiteral("presets")};
    switch (action) {
        case RemoteAction::State:
            return none;
        case RemoteAction::Select:
        case RemoteAction::Release:
        case RemoteAction::Stop:
        case RemoteAction::Menu:
            return camera;
        case RemoteAction::Move:
            return move;
        case RemoteAction::Press:
            return press;
        case RemoteAction::Preset:
            return preset;
        case RemoteAction::Tally:
            return tally;
        case RemoteAction::Aux:
            return aux;
        case RemoteAction::Speed:
            return speed;
        case RemoteAction::Presets:
            return presets;
    }
    return none;
}

// A whole number within low..high; JSON has only doubles, so 2.5 and 1e300 are refused here.
std::variant<int, RequestError> WholeNumber(const QJsonObject& body, const QString& field, int low,
                                            int high) {
    const QJsonValue value = body.value(field);
    const double number = value.toDouble();
    if (!value.isDouble() || std::floor(number) != number) {
        return Bad(field, QStringLiteral("%1 must be a whole number").arg(field));
    }
    if (number < low || number > high) {
        return Bad(field, QStringLiteral("%1 must be %2 to %3").arg(field).arg(low).arg(high));
    }
    return static_cast<int>(number);
}

class Reader {
public:
    Reader(RemoteAction action, QJsonObject body) : m_body(std::move(body)) {
        m_request.action = action;
    }

    std::optional<RequestError> Read() {
        const QStringList& fields = FieldsOf(m_request.action);
        for (auto it = m_body.begin(); it != m_body.end(); ++it) {
            if (!fields.contains(it.key())) {
                return Bad(it.key(),
                           QStringLiteral("%1 takes no field %2")
                               .arg(QLatin1String(RemoteActionName(m_request.action)), it.key()));
            }
        }
        for (const QString& field : fields) {
            if (m_body.contains(field)) {
                if (std::optional<RequestError> error = ReadField(field)) {
                    return error;
                }
            } else if (Required(field)) {
                return Bad(field, QStringLiteral("%1 is required").arg(field));
            }
        }
        return std::nullopt;
    }

    RemoteRequest Request() const { return m_request; }

private:
    bool Required(const QString& field) const {
        const RemoteAction action = m_request.action;
        return field == QLatin1String("motion") || field == QLatin1String("number") ||
               field == QLatin1String("on") || field == QLatin1String("tally") ||
               (field == QLatin1String("speed") && action == RemoteAction::Speed) ||
               (field == QLatin1String("camera") &&
                (action == RemoteAction::Select || action == RemoteAction::Tally));
    }

    std::optional<RequestError> ReadField(const QString& field) {
        if (field == QLatin1String("camera")) {
            return ReadCamera();
        }
        if (field == QLatin1String("motion")) {
            return ReadMotion();
        }
        if (field == QLatin1String("hold_ms") || field == QLatin1String("duration_ms")) {
            return ReadNumber(field, 1, static_cast<int>(kLongestHold.count()),
                              [this](int ms) { m_request.hold = std::chrono::milliseconds(ms); });
        }
        if (field == QLatin1String("speed")) {
            return ReadNumber(field, 1, 100, [this](int speed) { m_request.speed = speed; });
        }
        if (field == QLatin1String("number")) {
            const int high = m_request.action == RemoteAction::Aux ? kHighestAuxNumber : 255;
            return ReadNumber(field, 1, high, [this](int number) { m_request.number = number; });
        }
        if (field == QLatin1String("presets")) {
            return ReadPresetNames();
        }
        if (field == QLatin1String("on") || field == QLatin1String("confirm")) {
            if (!m_body.value(field).isBool()) {
                return Bad(field, QStringLiteral("%1 must be true or false").arg(field));
            }
            (field == QLatin1String("on") ? m_request.on : m_request.confirm) =
                m_body.value(field).toBool();
            return std::nullopt;
        }
        if (field == QLatin1String("tally")) {
            const std::optional<Tally> tally = TallyFromName(m_body.value(field).toString());
            if (!m_body.value(field).isString() || !tally) {
                return Bad(field, QStringLiteral("tally must be program, preview or none"));
            }
            m_request.tally = *tally;
            return std::nullopt;
        }
        return ReadPresetAction();
    }

    template <typename Take>
    std::optional<RequestError> ReadNumber(const QString& field, int low, int high, Take take) {
        std::variant<int, RequestError> number = WholeNumber(m_body, field, low, high);
        if (auto* error = std::get_if<RequestError>(&number)) {
            return std::move(*error);
        }
        take(std::get<int>(number));
        return std::nullopt;
    }

    std::optional<RequestError> ReadCamera() {
        const QJsonValue value = m_body.value(QStringLiteral("camera"));
        const double number = value.toDouble();
        if (!value.isDouble() || std::floor(number) != number) {
            return Bad(QStringLiteral("camera"), QStringLiteral("camera must be a whole number"));
        }
        if (number < 1 || number > kHighestDeviceAddress) {
            return RequestError{404, QStringLiteral("camera"),
                                QStringLiteral("no camera %1: cameras are 1 to %2")
                                    .arg(number, 0, 'g', 12)
                                    .arg(kHighestDeviceAddress)};
        }
        m_request.camera = static_cast<int>(number);
        return std::nullopt;
    }

    std::optional<RequestError> ReadMotion() {
        const QJsonValue value = m_body.value(QStringLiteral("motion"));
        for (const Motion motion : kMotions) {
            if (value.isString() && value.toString() == QLatin1String(MotionName(motion))) {
                m_request.motion = motion;
                return std::nullopt;
            }
        }
        return Bad(QStringLiteral("motion"),
                   QStringLiteral("motion must be one of left, right, up, down, left-up, "
                                  "right-up, left-down, right-down, zoom-tele, zoom-wide, "
                                  "focus-far, focus-near"));
    }

    std::optional<RequestError> ReadPresetAction() {
        const QString action = m_body.value(QStringLiteral("action")).toString();
        if (action == QLatin1String("recall")) {
            m_request.preset_action = PresetCommand::Action::Recall;
        } else if (action == QLatin1String("store")) {
            m_request.preset_action = PresetCommand::Action::Store;
        } else if (action == QLatin1String("clear")) {
            m_request.preset_action = PresetCommand::Action::Clear;
        } else {
            return Bad(QStringLiteral("action"),
                       QStringLiteral("action must be recall, store or clear"));
        }
        return std::nullopt;
    }

    // [{"number": 3, "name": "Altar"}, ...]: each number once; an empty name is none.
    std::optional<RequestError> ReadPresetNames() {
        const QString field = QStringLiteral("presets");
        const QJsonValue value = m_body.value(field);
        if (!value.isArray()) {
            return Bad(field, QStringLiteral("presets must be a list of {number, name}"));
        }
        std::map<int, QString> names;
        for (const auto& entry : value.toArray()) {
            const QJsonObject preset = entry.toObject();
            if (!entry.isObject() || preset.size() != 2 || !preset.value("name").isString()) {
                return Bad(field, QStringLiteral("presets must be a list of {number, name}"));
            }
            std::variant<int, RequestError> number =
                WholeNumber(preset, QStringLiteral("number"), 1, 255);
            if (std::holds_alternative<RequestError>(number)) {
                return Bad(field, QStringLiteral("a preset's number must be 1 to 255"));
            }
            const QString name = preset.value("name").toString();
            if (const std::optional<QString> problem = PresetNameProblem(name)) {
                return Bad(field, *problem);
            }
            if (!names.emplace(std::get<int>(number), name).second) {
                return Bad(field,
                           QStringLiteral("preset %1 is named twice").arg(std::get<int>(number)));
            }
        }
        std::erase_if(names, [](const auto& entry) { return entry.second.isEmpty(); });
        m_request.preset_names = std::move(names);
        return std::nullopt;
    }

    QJsonObject m_body;
    RemoteRequest m_request;
};

std::variant<QJsonObject, RequestError> ObjectOf(const QByteArray& text) {
    if (text.size() > kMaxRequestBody) {
        return RequestError{413, QString(),
                            QStringLiteral("the body is over %1 bytes").arg(kMaxRequestBody)};
    }
    if (text.trimmed().isEmpty()) {
        return QJsonObject();
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        return Bad(QString(), QStringLiteral("the body is not JSON: %1 at byte %2")
                                  .arg(error.errorString())
                                  .arg(error.offset));
    }
    if (!document.isObject()) {
        return Bad(QString(), QStringLiteral("the body must be a JSON object"));
    }
    return document.object();
}

ParsedRequest ParseObject(RemoteAction action, QJsonObject body) {
    Reader reader(action, std::move(body));
    if (std::optional<RequestError> error = reader.Read()) {
        return std::move(*error);
    }
    RemoteRequest request = reader.Request();
    if (request.hold.count() == 0) {
        request.hold = action == RemoteAction::Move ? kDefaultMoveDuration : kDefaultPressHold;
    }
    return request;
}

}  // namespace

std::optional<QString> PresetNameProblem(const QString& name) {
    if (name.size() > kLongestPresetName) {
        return QStringLiteral("a preset's name is at most %1 characters").arg(kLongestPresetName);
    }
    if (name != name.trimmed()) {
        return QStringLiteral("a preset's name has no space at either end");
    }
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            return QStringLiteral("a preset's name has no control characters");
        }
    }
    return std::nullopt;
}

const char* RemoteActionName(RemoteAction action) {
    for (const auto& [named, name] : kActionNames) {
        if (named == action) {
            return name;
        }
    }
    return "";
}

std::optional<RemoteAction> RemoteActionNamed(const QString& name) {
    for (const auto& [action, action_name] : kActionNames) {
        if (name == QLatin1String(action_name)) {
            return action;
        }
    }
    return std::nullopt;
}

ParsedRequest ParseRequest(RemoteAction action, const QByteArray& body) {
    std::variant<QJsonObject, RequestError> object = ObjectOf(body);
    if (auto* error = std::get_if<RequestError>(&object)) {
        return std::move(*error);
    }
    return ParseObject(action, std::get<QJsonObject>(std::move(object)));
}

namespace {

ParsedMessage WatchWireMessage(const QJsonValue& id, const QJsonObject& body) {
    const QJsonValue on = body.value(QStringLiteral("on"));
    if (!on.isUndefined() && !on.isBool()) {
        return {id, Bad(QStringLiteral("on"), QStringLiteral("on must be true or false")), {}};
    }
    for (auto field = body.begin(); field != body.end(); ++field) {
        if (field.key() != QLatin1String("on")) {
            return {id,
                    Bad(field.key(), QStringLiteral("watch-wire takes no %1").arg(field.key())),
                    {}};
        }
    }
    return {id, RemoteRequest{}, on.toBool(true)};
}

}  // namespace

ParsedMessage ParseMessage(const QByteArray& text) {
    std::variant<QJsonObject, RequestError> object = ObjectOf(text);
    if (auto* error = std::get_if<RequestError>(&object)) {
        // The id of a message too long to be a command, so that its refusal can name it.
        QJsonValue id;
        if (error->status == 413 && text.size() <= kMaxWebSocketMessage) {
            id = QJsonDocument::fromJson(text).object().value(QStringLiteral("id"));
        }
        return {id.isUndefined() ? QJsonValue() : id, std::move(*error), {}};
    }
    QJsonObject body = std::get<QJsonObject>(std::move(object));
    const QJsonValue id = body.take(QStringLiteral("id"));
    const QJsonValue command = body.take(QStringLiteral("command"));
    if (command == QLatin1String("watch-wire")) {
        return WatchWireMessage(id, body);
    }
    const std::optional<RemoteAction> action = RemoteActionNamed(command.toString());
    if (!command.isString() || !action) {
        return {id,
                Bad(QStringLiteral("command"),
                    QStringLiteral("command must be one of state, select, move, press, "
                                   "release, stop, preset, aux, menu, speed, presets, tally, "
                                   "watch-wire")),
                {}};
    }
    return {id, ParseObject(*action, std::move(body)), {}};
}
