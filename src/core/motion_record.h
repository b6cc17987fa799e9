#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QString>

#include "links/route.h"

// A camera that moved when the record was written, the route it moved on, and for the serial
// line the device that carried it.
struct RecordedMotion {
    int camera = 0;
    Route route;
    QString serial_device;

    bool operator==(const RecordedMotion&) const = default;
};

// Which cameras move, kept in a file of its own beside the settings, so that a keypad that dies
// without stopping them (killed, a crash, the power gone) stops them first thing at its next
// start. Written whenever the cameras that move change, on a thread of its own and never on the
// press's path: the newest state wins, each write replaces the file in one step (a temporary file
// synced and renamed), so a death in the middle leaves the last whole record.
class MotionRecord {
public:
    explicit MotionRecord(QString path);
    // Waits for the last state given to be written.
    ~MotionRecord();
    MotionRecord(const MotionRecord&) = delete;
    MotionRecord& operator=(const MotionRecord&) = delete;

    const QString& Path() const { return m_path; }
    // The cameras that move now: written soon, in place of whatever was given before and not
    // written yet.
    void Write(std::vector<RecordedMotion> moving);
    // Waits until everything given has been written; false when the last write failed.
    bool Flush();

    // What a record holds; nothing read from a file that is missing, empty or not a record.
    static std::vector<RecordedMotion> Read(const QString& path);

private:
    void Run();
    static bool WriteFile(const QString& path, const std::vector<RecordedMotion>& moving);

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::optional<std::vector<RecordedMotion>> m_pending;
    bool m_writing = false;
    bool m_quit = false;
    bool m_last_ok = true;
    std::thread m_thread;
};
