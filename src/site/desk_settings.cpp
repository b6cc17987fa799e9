#include "desk_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "site_settings.h"
#include "site_topics.h"

QString DeskPasswordPath(const QString& settings_folder) {
    return QDir(settings_folder).filePath(QStringLiteral("Talvero-desk-password"));
}

namespace {

// The desk's name at the site: with users, its user name.
QString DeskName(const SiteDeskSettings& settings) {
    return settings.user.isEmpty() ? settings.desk : settings.user;
}

}  // namespace

std::optional<QString> DeskSettingsProblem(const SiteDeskSettings& settings) {
    const auto broker = ParseBrokerUrl(settings.broker);
    if (const QString* problem = std::get_if<QString>(&broker)) {
        return QStringLiteral("Site Broker: %1").arg(*problem);
    }
    if (std::get<BrokerUrl>(broker).tls && settings.ca_file.isEmpty()) {
        return QStringLiteral("Site CaFile: mqtts needs the broker's certificate authority");
    }
    if (const std::optional<QString> problem = TopicNameProblem(settings.site)) {
        return QStringLiteral("Site Name: %1").arg(*problem);
    }
    if (!settings.user.isEmpty() && !settings.desk.isEmpty() && settings.desk != settings.user) {
        // The broker's access rules let a user speak as the desk of its own name only.
        return QStringLiteral("Site Desk: with a broker user the desk is the user's name");
    }
    if (const std::optional<QString> problem = TopicNameProblem(DeskName(settings))) {
        return QStringLiteral("Site Desk: %1").arg(*problem);
    }
    return std::nullopt;
}

std::variant<DeskOptions, QString> DeskOptionsFrom(const SiteDeskSettings& settings,
                                                   const QString& password_path) {
    if (const std::optional<QString> problem = DeskSettingsProblem(settings)) {
        return *problem;
    }
    DeskOptions options;
    options.broker = std::get<BrokerUrl>(ParseBrokerUrl(settings.broker));
    options.ca_file = settings.ca_file;
    options.site = settings.site;
    options.user = settings.user;
    options.desk = DeskName(settings);
    if (!options.user.isEmpty()) {
        const SecretRead password = ReadSecretFile(password_path);
        if (!password.error.isEmpty()) {
            return QStringLiteral("Site password: %1").arg(password.error);
        }
        options.password = password.secret;
    }
    return options;
}

QString WriteSecretFile(const QString& path, const QString& secret) {
    constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.exists() && !file.setPermissions(kOwnerOnly)) {
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly) ||
        file.write(secret.toUtf8() + '\n') < 0 || !file.flush()) {
        return QStringLiteral("%1: %2").arg(path, file.errorString());
    }
    return {};
}
