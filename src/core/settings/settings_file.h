#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "log_categories.h"

// What reading the settings file found.
struct SettingsFileRead {
    enum class State {
        Absent,   // no file (or no folder) yet: a first start
        Read,     // bytes holds the whole file
        Refused,  // reason says why the file cannot be used
    };
    State state = State::Absent;
    QByteArray bytes;
    QString reason;
};

// New contents for the file, or why they could not be made.
struct SettingsFileContents {
    QByteArray bytes;
    QString failure;
};

// The INI file behind the store, read and replaced without ever waiting on what stands at its
// path or beside it: a named pipe, a device or a folder in the file's place is refused without
// being opened for reading, and a lock file that a writer left behind (empty, garbage, a folder)
// holds up a save by less than a second.
class SettingsFile {
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    const QString& Path() const { return m_path; }

    SettingsFileRead Read() const;

    // Replaces the file, in one step, with what `update` makes of its current contents, under the
    // lock file Qt's settings writers take. Nothing when the file was written, else why not in the
    // system's words ("read-only file system").
    std::optional<QString> Replace(
        const std::function<SettingsFileContents(const QByteArray& current)>& update) const;

private:
    QString m_path;
};

// The largest settings file read. Ours is about 2 KiB; anything this big is not one, and reading
// it whole would stall the start.
inline constexpr qint64 kLargestSettingsFile = qint64{1024} * 1024;
