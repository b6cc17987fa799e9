#pragma once

#include <memory>

#include <QString>

class QTemporaryDir;

// The settings store's folder for the private copies QSettings parses and writes: a folder of
// its own in the system's temporary folder, removed when the store goes. A process that is
// killed cannot remove it, so each folder is locked for as long as its process runs, and the
// program removes, as it starts, the folders of processes that are gone.
class PrivateCopyFolder {
public:
    PrivateCopyFolder();
    ~PrivateCopyFolder();

    PrivateCopyFolder(const PrivateCopyFolder&) = delete;
    PrivateCopyFolder& operator=(const PrivateCopyFolder&) = delete;

    bool IsValid() const;
    // Why the folder could not be made.
    QString ErrorString() const;
    QString Path() const;
    QString FilePath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_lock = -1;
};

// The folders' names in the temporary folder: the prefix, then six random characters.
inline constexpr char kPrivateCopyPrefix[] = "talvero-settings-";

// Removes this user's private folders that no process holds (their keypads were killed), once
// they are old enough not to be another start's still being made.
void RemoveStalePrivateCopyFolders();
