/*
 * Builds the JSON objects that tell desks how the site stands: a full picture of its cameras, and
 * a single change of holder. The full picture joins four sources by camera number: the settings'
 * rows, the locks, the motion ledger and the set of silent cameras. Nothing is changed or sent
 * here.
 */
#include "site_state.h"

#include <QJsonArray>

#include "codec/codec_table.h"
#include "protocol/frame_format.h"

namespace {

// Lets a desk tell "nobody" from a name by type, without comparing with an empty string.
QJsonValue NameOrNull(const QString& name) {
    return name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
}

}  // namespace

QJsonObject SiteStateJson(const QString& site, const std::set<int>& cameras,
                          const Settings& settings, const MotionLedger& ledger,
                          const ControlLocks& locks, const std::set<int>& silent) {
    QJsonArray list;
    for (const int camera : cameras) {
        const auto row = settings.CameraRows.find(camera);
        // A camera may belong to the site without a row of its own; it then speaks the protocol of
        // the common settings, and its name goes out as an empty string, not null.
        const Protocol protocol =
            row != settings.CameraRows.end() ? row->second.protocol : FormatOf(settings).protocol;
        const ControlLocks::Lock* lock = locks.LockOf(camera);
        QJsonObject entry{
            {QStringLiteral("camera"), camera},
            {QStringLiteral("name"),
             row != settings.CameraRows.end() ? row->second.name : QString()},
            {QStringLiteral("protocol"), QLatin1String(CodecFor(protocol).Name())},
            {QStringLiteral("holder"), NameOrNull(lock != nullptr ? lock->holder : QString())},
            {QStringLiteral("moving"), ledger.IsMoving(camera)},
            {QStringLiteral("silent"), silent.contains(camera)},
        };
        // Only a lock has a priority, so a free camera's entry lacks the key instead of carrying a
        // made-up number.
        if (lock != nullptr) {
            entry.insert(QStringLiteral("priority"), lock->priority);
        }
        list.append(entry);
    }
    return {{QStringLiteral("site"), site}, {QStringLiteral("cameras"), list}};
}

QJsonObject LockEventJson(const LockEvent& event) {
    return {{QStringLiteral("camera"), event.camera},
            {QStringLiteral("change"), QLatin1String(LockChangeName(event.change))},
            {QStringLiteral("holder"), NameOrNull(event.holder)},
            {QStringLiteral("previous"), NameOrNull(event.previous)}};
}
