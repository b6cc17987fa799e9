#include "intent.h"

#include <array>
#include <set>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kSpeedSteps = 100;
constexpr int kHighestPreset = 255;
constexpr int kHighestAux = 255;
constexpr int kFastestPattern = 3;

struct DriveAxis {
    const char* name;
    Speed Drive::*speed;
};
constexpr std::array<DriveAxis, 5> kAxes{{{"pan", &Drive::pan},
                                          {"tilt", &Drive::tilt},
                                          {"zoom", &Drive::zoom},
                                          {"focus", &Drive::focus},
                                          {"iris", &Drive::iris}}};

const char* PresetActionName(PresetCommand::Action action) {
    switch (action) {
        case PresetCommand::Action::Store:
            return "store";
        case PresetCommand::Action::Recall:
            return "recall";
        case PresetCommand::Action::Clear:
            return "clear";
    }
    return "recall";
}

// The command's name as an intent, and its fields.
struct CommandFields {
    QString name;
    QJsonObject fields;
};

CommandFields FieldsOf(const CameraCommand& command) {
    struct Visitor {
        CommandFields operator()(const Drive&) const { return {QStringLiteral("stop"), {}}; }
        CommandFields operator()(const PresetCommand& preset) const {
            return {QStringLiteral("preset"),
                    {{QStringLiteral("action"), QLatin1String(PresetActionName(preset.action))},
                     {QStringLiteral("number"), preset.number}}};
        }
        CommandFields operator()(const AuxCommand& aux) const {
            return {QStringLiteral("aux"),
                    {{QStringLiteral("on"), aux.on}, {QStringLiteral("number"), aux.number}}};
        }
        CommandFields operator()(const MenuCommand&) const { return {QStringLiteral("menu"), {}}; }
        CommandFields operator()(const PatternStopCommand&) const {
            return {QStringLiteral("pattern-stop"), {}};
        }
        CommandFields operator()(const PatternCommand& pattern) const {
            return {QStringLiteral("pattern"),
                    {{QStringLiteral("kind"), pattern.kind == PatternCommand::Kind::Scan
                                                  ? QStringLiteral("scan")
                                                  : QStringLiteral("pan")},
                     {QStringLiteral("speed"), pattern.speed}}};
        }
        CommandFields operator()(const LimitCommand& limit) const {
            return {QStringLiteral("limit"),
                    {{QStringLiteral("side"), limit.side == LimitCommand::Side::Left
                                                  ? QStringLiteral("left")
                                                  : QStringLiteral("right")}}};
        }
        CommandFields operator()(const ResetCommand&) const {
            return {QStringLiteral("reset"), {}};
        }
    };
    return std::visit(Visitor{}, command);
}

const char* KindName(Intent::Kind kind) {
    switch (kind) {
        case Intent::Kind::Press:
            return "press";
        case Intent::Kind::Release:
            return "release";
        case Intent::Kind::Stop:
            return "stop";
        case Intent::Kind::Take:
            return "take";
        case Intent::Kind::Free:
            return "free";
        case Intent::Kind::Command:
            break;
    }
    return "command";
}

int Percent(Speed speed) {
    return speed.Sign() * speed.Steps(kSpeedSteps);
}

// Reads one intent's fields, each once; anything not read is refused by name.
class IntentReader {
public:
    explicit IntentReader(QJsonObject object) : m_object(std::move(object)) {}

    // The field as a whole number in [low, high]; nothing, with the problem noted, otherwise.
    std::optional<int> Number(const QString& name, int low, int high) {
        m_read.insert(name);
        const QJsonValue value = m_object.value(name);
        const double number = value.toDouble(-1.0);
        if (!value.isDouble() || number != static_cast<double>(static_cast<int>(number)) ||
            number < low || number > high) {
            Fail(QStringLiteral("%1 must be a whole number %2 to %3").arg(name).arg(low).arg(high));
            return std::nullopt;
        }
        return static_cast<int>(number);
    }
    std::optional<int> OptionalNumber(const QString& name, int low, int high) {
        if (!m_object.contains(name)) {
            m_read.insert(name);
            return std::nullopt;
        }
        return Number(name, low, high);
    }
    std::optional<QString> OneOf(const QString& name, const QStringList& words) {
        m_read.insert(name);
        const QJsonValue value = m_object.value(name);
        if (!value.isString() || !words.contains(value.toString())) {
            Fail(
                QStringLiteral("%1 must be one of %2").arg(name, words.join(QStringLiteral(", "))));
            return std::nullopt;
        }
        return value.toString();
    }
    std::optional<bool> Bool(const QString& name, std::optional<bool> missing = std::nullopt) {
        m_read.insert(name);
        const QJsonValue value = m_object.value(name);
        if (value.isUndefined() && missing) {
            return missing;
        }
        if (!value.isBool()) {
            Fail(QStringLiteral("%1 must be true or false").arg(name));
            return std::nullopt;
        }
        return value.toBool();
    }
    std::optional<Drive> ReadDrive() {
        m_read.insert(QStringLiteral("drive"));
        const QJsonValue value = m_object.value(QStringLiteral("drive"));
        if (!value.isObject()) {
            Fail(QStringLiteral("drive must be an object of speeds"));
            return std::nullopt;
        }
        IntentReader axes(value.toObject());
        Drive drive;
        for (const DriveAxis& axis : kAxes) {
            const std::optional<int> percent =
                axes.OptionalNumber(QLatin1String(axis.name), -kSpeedSteps, kSpeedSteps);
            if (!axes.Problem().isEmpty()) {
                Fail(QStringLiteral("drive: %1").arg(axes.Problem()));
                return std::nullopt;
            }
            drive.*axis.speed = Speed(percent.value_or(0), kSpeedSteps);
        }
        if (!axes.CheckAllRead()) {
            Fail(QStringLiteral("drive: %1").arg(axes.Problem()));
            return std::nullopt;
        }
        return drive;
    }
    void Fail(const QString& problem) {
        if (m_problem.isEmpty()) {
            m_problem = problem;
        }
    }
    bool CheckAllRead() {
        for (auto field = m_object.begin(); field != m_object.end(); ++field) {
            if (!m_read.contains(field.key())) {
                Fail(QStringLiteral("unknown field \"%1\"").arg(field.key()));
            }
        }
        return m_problem.isEmpty();
    }
    void Skip(const QString& name) { m_read.insert(name); }
    const QString& Problem() const { return m_problem; }

private:
    QJsonObject m_object;
    std::set<QString> m_read;
    QString m_problem;
};

std::optional<CameraCommand> ReadCommand(const QString& name, IntentReader& reader) {
    if (name == QLatin1String("preset")) {
        const std::optional<QString> action = reader.OneOf(
            QStringLiteral("action"),
            {QStringLiteral("store"), QStringLiteral("recall"), QStringLiteral("clear")});
        const std::optional<int> number =
            reader.Number(QStringLiteral("number"), 1, kHighestPreset);
        if (!action || !number) {
            return std::nullopt;
        }
        const PresetCommand::Action kind =
            *action == QLatin1String("store")   ? PresetCommand::Action::Store
            : *action == QLatin1String("clear") ? PresetCommand::Action::Clear
                                                : PresetCommand::Action::Recall;
        return PresetCommand{kind, *number};
    }
    if (name == QLatin1String("aux")) {
        const std::optional<bool> on = reader.Bool(QStringLiteral("on"));
        const std::optional<int> number = reader.Number(QStringLiteral("number"), 1, kHighestAux);
        if (!on || !number) {
            return std::nullopt;
        }
        return AuxCommand{*on, *number};
    }
    if (name == QLatin1String("menu")) {
        return MenuCommand{};
    }
    if (name == QLatin1String("pattern-stop")) {
        return PatternStopCommand{};
    }
    if (name == QLatin1String("pattern")) {
        const std::optional<QString> kind =
            reader.OneOf(QStringLiteral("kind"), {QStringLiteral("scan"), QStringLiteral("pan")});
        const std::optional<int> speed = reader.Number(QStringLiteral("speed"), 1, kFastestPattern);
        if (!kind || !speed) {
            return std::nullopt;
        }
        return PatternCommand{
            *kind == QLatin1String("scan") ? PatternCommand::Kind::Scan : PatternCommand::Kind::Pan,
            *speed};
    }
    if (name == QLatin1String("limit")) {
        const std::optional<QString> side =
            reader.OneOf(QStringLiteral("side"), {QStringLiteral("left"), QStringLiteral("right")});
        if (!side) {
            return std::nullopt;
        }
        return LimitCommand{*side == QLatin1String("left") ? LimitCommand::Side::Left
                                                           : LimitCommand::Side::Right};
    }
    if (name == QLatin1String("reset")) {
        return ResetCommand{};
    }
    reader.Fail(QStringLiteral("\"%1\" is not an intent").arg(name));
    return std::nullopt;
}

std::optional<Intent::Kind> PlainKindNamed(const QString& name) {
    for (const Intent::Kind kind : {Intent::Kind::Press, Intent::Kind::Release, Intent::Kind::Stop,
                                    Intent::Kind::Take, Intent::Kind::Free}) {
        if (name == QLatin1String(KindName(kind))) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace

QString IntentName(const Intent& intent) {
    if (intent.kind == Intent::Kind::Command) {
        return FieldsOf(intent.command).name;
    }
    return QLatin1String(KindName(intent.kind));
}

QByteArray IntentJson(const Intent& intent, const IntentStamp& stamp) {
    QJsonObject object{{QStringLiteral("session"), stamp.session},
                       {QStringLiteral("seq"), static_cast<double>(stamp.seq)},
                       {QStringLiteral("intent"), IntentName(intent)}};
    if (intent.camera) {
        object.insert(QStringLiteral("camera"), *intent.camera);
    }
    if (intent.kind == Intent::Kind::Press) {
        QJsonObject drive;
        for (const DriveAxis& axis : kAxes) {
            if (const int percent = Percent(intent.drive.*axis.speed); percent != 0) {
                drive.insert(QLatin1String(axis.name), percent);
            }
        }
        object.insert(QStringLiteral("drive"), drive);
        object.insert(QStringLiteral("hold_ms"), static_cast<int>(intent.hold.count()));
        if (intent.renewal) {
            object.insert(QStringLiteral("renewal"), true);
        }
    }
    if (intent.kind == Intent::Kind::Command) {
        const QJsonObject fields = FieldsOf(intent.command).fields;
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            object.insert(field.key(), field.value());
        }
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ParsedIntent ParseIntent(const QByteArray& message) {
    ParsedIntent parsed;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        parsed.intent = QStringLiteral("the message is not a JSON object");
        return parsed;
    }
    const QJsonObject object = document.object();
    IntentReader reader(object);
    const QJsonValue session = object.value(QStringLiteral("session"));
    const QJsonValue seq = object.value(QStringLiteral("seq"));
    reader.Skip(QStringLiteral("session"));
    reader.Skip(QStringLiteral("seq"));
    if (!session.isString() || session.toString().isEmpty() || !seq.isDouble() ||
        seq.toDouble() < 1) {
        parsed.intent = QStringLiteral("session (text) and seq (from 1) are missing");
        return parsed;
    }
    parsed.stamp = {session.toString(), static_cast<qint64>(seq.toDouble())};

    Intent intent;
    const QJsonValue name_value = object.value(QStringLiteral("intent"));
    reader.Skip(QStringLiteral("intent"));
    const QString name = name_value.toString();
    if (const std::optional<Intent::Kind> kind = PlainKindNamed(name)) {
        intent.kind = *kind;
    } else if (!name.isEmpty()) {
        intent.kind = Intent::Kind::Command;
        if (const std::optional<CameraCommand> command = ReadCommand(name, reader)) {
            intent.command = *command;
        }
    } else {
        reader.Fail(QStringLiteral("intent is missing"));
    }
    intent.camera = intent.kind == Intent::Kind::Stop
                        ? reader.OptionalNumber(QStringLiteral("camera"), 1, kHighestSiteCamera)
                        : reader.Number(QStringLiteral("camera"), 1, kHighestSiteCamera);
    if (intent.kind == Intent::Kind::Press) {
        if (const std::optional<Drive> drive = reader.ReadDrive()) {
            intent.drive = *drive;
            if (drive->IsStop()) {
                reader.Fail(QStringLiteral("drive: a press moves at least one axis"));
            }
        }
        const std::optional<int> hold = reader.OptionalNumber(
            QStringLiteral("hold_ms"), 1, static_cast<int>(kLongestLease.count()));
        intent.hold = hold ? std::chrono::milliseconds(*hold) : kDefaultLease;
        intent.renewal = reader.Bool(QStringLiteral("renewal"), false).value_or(false);
    }
    if (!reader.CheckAllRead()) {
        parsed.intent = reader.Problem();
        return parsed;
    }
    parsed.intent = intent;
    return parsed;
}

Intent IntentFor(int camera, const CameraCommand& command, std::chrono::milliseconds hold) {
    Intent intent;
    intent.camera = camera;
    if (const Drive* drive = std::get_if<Drive>(&command)) {
        intent.kind = drive->IsStop() ? Intent::Kind::Stop : Intent::Kind::Press;
        intent.drive = *drive;
        intent.hold = hold;
        return intent;
    }
    intent.kind = Intent::Kind::Command;
    intent.command = command;
    return intent;
}
