#pragma once

#include <chrono>

#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

class SnapshotWorker;

// Cameras' snapshots fetched over HTTP on a thread of its own, so that the window's thread never
// waits on a camera: each picture is bounded in size (kMostBytes, told at once by a declared
// length, else as the bytes come) and in time (kLongest from the request to the last byte),
// must be a JPEG, and is written to its file on that thread; the outcome comes back to the thread
// that asked, as Fetched or Failed. At most kAtOnce fetches run at a time, the others wait their
// turn; a fetch to a file replaces the one still on its way there, which then says nothing.
class SnapshotFetcher final : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMostBytes = qint64{8} * 1024 * 1024;
    static constexpr std::chrono::milliseconds kLongest{5000};
    static constexpr int kAtOnce = 4;

    // longest: the time bound (kLongest unless a test asks for a shorter one).
    explicit SnapshotFetcher(std::chrono::milliseconds longest = kLongest,
                             QObject* parent = nullptr);
    // Fetches still running are abandoned; their files stay as they were.
    ~SnapshotFetcher() override;

    SnapshotFetcher(const SnapshotFetcher&) = delete;
    SnapshotFetcher& operator=(const SnapshotFetcher&) = delete;

    // The picture at the address, into the file at path; tag comes back with the outcome.
    void Fetch(const QUrl& address, const QString& path, const QString& tag);

signals:
    void Fetched(const QString& tag, const QString& path);
    // Why there is no picture, in words for the operator ("no answer within 5 s").
    void Failed(const QString& tag, const QString& why);

private:
    QThread m_thread;
    SnapshotWorker* m_worker;
};
