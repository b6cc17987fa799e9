/*
 * Keeps camera passwords in an INI file and in a map filled from it. The constructor loads the map
 * once, lookups are answered from the map alone, and a change goes to the file first and to the
 * map only when the file took it. An edit made to the file by hand is therefore not seen until
 * another object is made.
 */
#include "settings/credentials_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QString kGroup = QStringLiteral("Cameras");

}  // namespace

CredentialsFile::CredentialsFile(const QString& folder)
    : m_path(QDir(folder).filePath(QLatin1String(kFileName))) {
    if (!QFile::exists(m_path)) {
        return;
    }
    // A file left open to others (copied, restored from a backup) is closed to them again.
    QFile(m_path).setPermissions(kOwnerOnly);
    QSettings file(m_path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    for (const QString& key : file.childKeys()) {
        bool is_number = false;
        const int camera = key.toInt(&is_number);
        const QString password = file.value(key).toString();
        // An empty password counts as none, and a key such as "abc" or "0" names no camera, so
        // neither reaches the map.
        if (is_number && camera > 0 && !password.isEmpty()) {
            m_passwords[camera] = password;
        }
    }
}

QString CredentialsFile::PasswordOf(int camera) const {
    const auto found = m_passwords.find(camera);
    return found == m_passwords.end() ? QString() : found->second;
}

std::optional<QString> CredentialsFile::Keep(int camera, const QString& password) {
    // An unchanged password ends here without touching the disk; removing one that was never kept
    // creates no file.
    if (PasswordOf(camera) == password) {
        return std::nullopt;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Made owner-only before any password is in it: the settings writer keeps the file's
    // permissions when it replaces it.
    QFile file(m_path);
    // An existing file is restricted, a missing one created restricted; if either fails, nothing
    // is written.
    if (file.exists() ? !file.setPermissions(kOwnerOnly)
                      : !file.open(QIODevice::WriteOnly, kOwnerOnly)) {
        return QStringLiteral("%1: %2").arg(m_path, file.errorString());
    }
    file.close();
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    if (password.isEmpty()) {
        settings.remove(QString::number(camera));
    } else {
        settings.setValue(QString::number(camera), password);
    }
    settings.endGroup();
    // Writes now rather than later, so that the status below tells of this change and the map is
    // left as it was on failure.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        return QStringLiteral("%1: cannot be written").arg(m_path);
    }
    if (password.isEmpty()) {
        m_passwords.erase(camera);
    } else {
        m_passwords[camera] = password;
    }
    return std::nullopt;
}
