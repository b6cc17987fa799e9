#include "remote_token_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "remote_token.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

RemoteTokenFile::RemoteTokenFile(const QString& folder)
    : m_path(QDir(folder).filePath(QStringLiteral("Talvero-remote-token"))) {}

QString RemoteTokenFile::ReadOrCreate() {
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        QString token = QString::fromLatin1(file.read(64)).trimmed();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
        if (hex.match(token).hasMatch()) {
            // A file left readable by others (copied, restored) is closed to them again.
            file.setPermissions(kOwnerOnly);
            return token;
        }
    }
    return Renew();
}

QString RemoteTokenFile::Renew() {
    return Write(NewRemoteToken());
}

QString RemoteTokenFile::Write(const QString& token) {
    m_error.clear();
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    // Made owner-only before the token is in it; a file there already is closed down first.
    if (file.exists() && !file.setPermissions(kOwnerOnly)) {
        m_error = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return {};
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly) ||
        file.write(token.toLatin1() + '\n') < 0 || !file.flush()) {
        m_error = QStringLiteral("%1: %2").arg(m_path, file.errorString());
        return {};
    }
    return token;
}
