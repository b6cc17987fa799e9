#include "settings/settings_file.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;

// A writer fills its lock file the moment it creates it and holds it for a few milliseconds: one
// this old is left over (its writer killed, or garbage put there), whoever it names.
constexpr std::chrono::milliseconds kStaleLockAge = 500ms;
// QLockFile looks again after 100, 200 and 400 ms; by the last look a stale lock is old enough
// to take over, so a save is held up by 0.7 s at most.
constexpr std::chrono::milliseconds kLockWait = 800ms;

// The system's text starts with a capital for a sentence of its own; here it follows a colon.
QString AfterColon(QString reason) {
    if (reason.size() > 1 && reason.at(0).isUpper() && reason.at(1).isLower()) {
        reason[0] = reason.at(0).toLower();
    }
    return reason;
}

QString SystemReason(int error_number) {
    return AfterColon(QString::fromStdString(std::generic_category().message(error_number)));
}

SettingsFileRead Refused(const QString& reason) {
    return {SettingsFileRead::State::Refused, {}, reason};
}

QString TooLarge() {
    return QStringLiteral("larger than %1 KiB").arg(kLargestSettingsFile / 1024);
}

std::filesystem::path FileSystemPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// Why something that is not a plain file stands at the path; empty when it is one or is absent.
// Symbolic links are not followed: QLockFile would read through one.
QString OddLockEntry(const QString& path) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(FileSystemPath(path), error);
    if (error || status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::regular) {
        return {};
    }
    return status.type() == std::filesystem::file_type::directory
               ? QStringLiteral("%1 is a directory").arg(path)
               : QStringLiteral("%1 is not a regular file").arg(path);
}

#ifdef Q_OS_UNIX
// Why a file of this kind is no settings file; empty for a regular file.
QString OddFileKind(mode_t mode) {
    if (S_ISREG(mode)) {
        return {};
    }
    return S_ISDIR(mode) ? SystemReason(EISDIR) : QStringLiteral("not a regular file");
}
#endif

// Writes the file whole to a new file beside it, flushed, then renamed over it: a kill at any
// moment leaves the old file or the new one. Nothing when written, else why not.
std::optional<QString> WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return AfterColon(file.errorString());
    }
    // QSaveFile (Qt 6.4) keeps the bytes in its buffer, and when writing them out at commit
    // fails (a full disk) it still renames the file it could not fill over the settings: they
    // are flushed and synced here, and anything that fails drops the new file, which leaves
    // the old one.
    const auto cancelled = [&file](const QString& reason) {
        file.cancelWriting();
        file.commit();
        return reason;
    };
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return cancelled(AfterColon(file.errorString()));
    }
#ifdef Q_OS_UNIX
    // Some file systems (network ones, quotas) tell only here that the bytes have no room.
    if (::fsync(file.handle()) != 0) {
        return cancelled(SystemReason(errno));
    }
#endif
    if (!file.commit()) {
        return AfterColon(file.errorString());
    }
    return std::nullopt;
}

}  // namespace

SettingsFileRead SettingsFile::Read() const {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(m_path);
    // Looked at before it is opened: opening a named pipe for reading waits for a writer, and
    // opening a device can do things to it.
    struct stat seen {};
    if (::stat(native.constData(), &seen) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? SettingsFileRead{}
                                                   : Refused(SystemReason(errno));
    }
    if (const QString odd = OddFileKind(seen.st_mode); !odd.isEmpty()) {
        return Refused(odd);
    }
    // Without blocking, and looked at again once open, in case something else took its place.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT ? SettingsFileRead{} : Refused(SystemReason(errno));
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return Refused(AfterColon(file.errorString()));
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) {
        return Refused(SystemReason(errno));
    }
    if (const QString odd = OddFileKind(opened.st_mode); !odd.isEmpty()) {
        return Refused(odd);
    }
    if (opened.st_size > kLargestSettingsFile) {
        return Refused(TooLarge());
    }
#else
    const QFileInfo info(m_path);
    if (!info.exists()) {
        return {};
    }
    if (!info.isFile()) {
        return Refused(info.isDir() ? QStringLiteral("is a directory")
                                    : QStringLiteral("not a regular file"));
    }
    if (info.size() > kLargestSettingsFile) {
        return Refused(TooLarge());
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Refused(AfterColon(file.errorString()));
    }
#endif
    SettingsFileRead read{SettingsFileRead::State::Read, file.read(kLargestSettingsFile + 1), {}};
    if (file.error() != QFileDevice::NoError) {
        return Refused(AfterColon(file.errorString()));
    }
    if (read.bytes.size() > kLargestSettingsFile) {
        return Refused(TooLarge());
    }
    return read;
}

std::optional<QString> SettingsFile::Replace(
    const std::function<SettingsFileContents(const QByteArray& current)>& update) const {
    std::error_code folder_error;
    std::filesystem::create_directories(FileSystemPath(QFileInfo(m_path).absolutePath()),
                                        folder_error);
    if (folder_error) {
        return SystemReason(folder_error.value());
    }
#ifdef Q_OS_UNIX
    // Asked first, for the system's own reason: QSaveFile words these failures its own way.
    for (const QString& target : {QFileInfo(m_path).absolutePath(), m_path}) {
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0 && errno != ENOENT) {
            return SystemReason(errno);
        }
    }
#endif

    // The lock only keeps two writers from merging at once; each write replaces the file whole,
    // so one made without it still leaves a whole file. A save never waits on a lock it cannot
    // take: it goes on without it and says so in the log.
    const QString lock_path = m_path + QStringLiteral(".lock");
    QLockFile lock(lock_path);
    QString odd_lock = OddLockEntry(lock_path);
    if (odd_lock.isEmpty()) {
        // QLockFile takes this one before it removes a stale lock.
        odd_lock = OddLockEntry(lock_path + QStringLiteral(".rmlock"));
    }
    if (odd_lock.isEmpty()) {
        // A lock whose owner is gone is removed at once, as Qt always does; one that had to go
        // stale (garbage, empty, or its writer stuck) is worth a line in the log.
        const bool was_there = QFileInfo::exists(lock_path);
        const bool names_owner = was_there && lock.getLockInfo(nullptr, nullptr, nullptr);
        QElapsedTimer waited;
        waited.start();
        lock.setStaleLockTime(kStaleLockAge);
        if (lock.tryLock(kLockWait)) {
            if (was_there &&
                (!names_owner || std::chrono::milliseconds(waited.elapsed()) >= kStaleLockAge)) {
                qCWarning(SettingsLogCategory, "Took over the stale lock %s",
                          qUtf8Printable(lock_path));
            }
        } else if (lock.error() == QLockFile::LockFailedError) {
            qint64 owner = 0;
            odd_lock = lock.getLockInfo(&owner, nullptr, nullptr)
                           ? QStringLiteral("%1 is held by process %2").arg(lock_path).arg(owner)
                           : QStringLiteral("%1 could not be taken over").arg(lock_path);
        }
    }
    // A lock that could not be created (a read-only folder, say) goes unmentioned: the write
    // below fails for the same reason and says it.
    if (!odd_lock.isEmpty()) {
        qCWarning(SettingsLogCategory, "Saving %s without its lock: %s", qUtf8Printable(m_path),
                  qUtf8Printable(odd_lock));
    }

    const SettingsFileRead current = Read();
    if (current.state == SettingsFileRead::State::Refused) {
        return current.reason;
    }
    const SettingsFileContents contents = update(current.bytes);
    if (!contents.failure.isEmpty()) {
        return contents.failure;
    }
    return WriteWhole(m_path, contents.bytes);
}
