#include "settings/private_copy_folder.h"

#include <chrono>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;

// A folder is made, then locked a moment later; one younger than this may be another start's
// that has not locked it yet, and is left alone.
constexpr std::chrono::seconds kSettleTime = 10s;

#ifdef Q_OS_UNIX
// The folder opened and locked, or -1 when it cannot be: then another process holds it.
int LockFolder(const QString& path, int how) {
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor >= 0 && ::flock(descriptor, how) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
#endif

}  // namespace

void RemoveStalePrivateCopyFolders() {
#ifdef Q_OS_UNIX
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-kSettleTime.count());
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({QLatin1String(kPrivateCopyPrefix) + '*'},
                                                     QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& folder : folders) {
        struct stat seen {};
        if (::lstat(QFile::encodeName(folder.filePath()).constData(), &seen) != 0 ||
            seen.st_uid != ::getuid() || folder.lastModified().toUTC() > settled) {
            continue;
        }
        const int lock = LockFolder(folder.filePath(), LOCK_EX | LOCK_NB);
        if (lock >= 0) {
            QDir(folder.filePath()).removeRecursively();
            ::close(lock);
        }
    }
#endif
}

PrivateCopyFolder::PrivateCopyFolder() {
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') +
                                               QLatin1String(kPrivateCopyPrefix) +
                                               QStringLiteral("XXXXXX"));
#ifdef Q_OS_UNIX
    if (m_folder->isValid()) {
        m_lock = LockFolder(m_folder->path(), LOCK_EX | LOCK_NB);
    }
#endif
}

PrivateCopyFolder::~PrivateCopyFolder() {
    m_folder.reset();
#ifdef Q_OS_UNIX
    if (m_lock >= 0) {
        ::close(m_lock);
    }
#endif
}

bool PrivateCopyFolder::IsValid() const {
    return m_folder->isValid();
}

QString PrivateCopyFolder::ErrorString() const {
    return m_folder->errorString();
}

QString PrivateCopyFolder::Path() const {
    return m_folder->path();
}

QString PrivateCopyFolder::FilePath(const QString& name) const {
    return m_folder->filePath(name);
}
