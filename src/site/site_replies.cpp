#include "site_replies.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray ReplyJson(const IntentReply& reply) {
    QJsonObject object{{QStringLiteral("session"), reply.stamp.session},
                       {QStringLiteral("seq"), static_cast<double>(reply.stamp.seq)},
                       {QStringLiteral("result"),
                        reply.done ? QStringLiteral("done") : QStringLiteral("refused")}};
    if (!reply.done) {
        object.insert(QStringLiteral("reason"), reply.reason);
        if (!reply.holder.isEmpty()) {
            object.insert(QStringLiteral("holder"), reply.holder);
        }
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray NoticeJson(const SiteNotice& notice) {
    QJsonObject object{{QStringLiteral("notice"), notice.kind},
                       {QStringLiteral("text"), notice.text}};
    if (notice.camera) {
        object.insert(QStringLiteral("camera"), *notice.camera);
    }
    if (!notice.by.isEmpty()) {
        object.insert(QStringLiteral("by"), notice.by);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::variant<IntentReply, SiteNotice, QString> ParseDeskMessage(const QByteArray& message) {
    const QJsonDocument document = QJsonDocument::fromJson(message);
    if (!document.isObject()) {
        return QStringLiteral("not a JSON object");
    }
    const QJsonObject object = document.object();
    if (object.contains(QStringLiteral("notice"))) {
        SiteNotice notice;
        notice.kind = object.value(QStringLiteral("notice")).toString();
        notice.text = object.value(QStringLiteral("text")).toString();
        notice.by = object.value(QStringLiteral("by")).toString();
        if (object.value(QStringLiteral("camera")).isDouble()) {
            notice.camera = object.value(QStringLiteral("camera")).toInt();
        }
        return notice;
    }
    const QString result = object.value(QStringLiteral("result")).toString();
    if (result != QLatin1String("done") && result != QLatin1String("refused")) {
        return QStringLiteral("neither a reply nor a notice");
    }
    IntentReply reply;
    reply.stamp = {object.value(QStringLiteral("session")).toString(),
                   static_cast<qint64>(object.value(QStringLiteral("seq")).toDouble())};
    reply.done = result == QLatin1String("done");
    reply.reason = object.value(QStringLiteral("reason")).toString();
    reply.holder = object.value(QStringLiteral("holder")).toString();
    return reply;
}
