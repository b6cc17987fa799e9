/*
 * Downloads snapshots on a thread of its own and writes each one to its file. SnapshotFetcher
 * posts requests to SnapshotWorker, which queues them, runs up to kAtOnce at a time and keeps the
 * state of the running replies in m_running. Success, error, timeout and refusal all end in
 * Finished, which judges the result, stores the picture, emits one signal unless the fetch was
 * replaced, and starts the next job. The worker's state needs no lock, because after construction
 * only its own thread touches it.
 */
#include "presets/snapshot_fetcher.h"

#include <deque>
#include <map>
#include <vector>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "presets/preset_pictures.h"

// The fetcher's half on its own thread.
class SnapshotWorker final : public QObject {
    Q_OBJECT

public:
    explicit SnapshotWorker(std::chrono::milliseconds longest) : m_longest(longest) {}
    void Fetch(const QUrl& address, const QString& path, const QString& tag);

signals:
    void Fetched(const QString& tag, const QString& path);
    void Failed(const QString& tag, const QString& why);

private:
    struct Job {
        QUrl address;
        QString path;
        QString tag;
    };
    // State of one reply, from StartNext to Finished. An empty refusal means that the fetch has
    // not been cut short.
    struct Running {
        Job job;
        QByteArray picture;
        QString refusal;  // why it was cut short, when it was
        bool replaced = false;
        QTimer* deadline = nullptr;
    };

    void StartNext();
    void Watch(QNetworkReply* reply);
    void Refuse(QNetworkReply* reply, const QString& why);
    void Finished(QNetworkReply* reply);

    std::chrono::milliseconds m_longest;
    QNetworkAccessManager* m_network = nullptr;
    std::deque<Job> m_waiting;
    std::map<QNetworkReply*, Running> m_running;
};

namespace {

constexpr qint64 kPiece = qint64{64} * 1024;

QString MiB(qint64 bytes) {
    return QStringLiteral("%1 MiB").arg(bytes / (qint64{1024} * 1024));
}

}  // namespace

void SnapshotWorker::Fetch(const QUrl& address, const QString& path, const QString& tag) {
    // A picture asked for anew replaces the one on its way to the same file, which says nothing.
    std::erase_if(m_waiting, [&path](const Job& waiting) { return waiting.path == path; });
    // Gathered first, because Refuse aborts the reply and Finished then erases its entry, which
    // must not happen inside a loop over m_running.
    std::vector<QNetworkReply*> replaced;
    for (const auto& [reply, running] : m_running) {
        if (running.job.path == path) {
            replaced.push_back(reply);
        }
    }
    for (QNetworkReply* reply : replaced) {
        m_running.at(reply).replaced = true;
        Refuse(reply, QStringLiteral("replaced"));
    }
    m_waiting.push_back({address, path, tag});
    StartNext();
}

void SnapshotWorker::StartNext() {
    if (m_network == nullptr) {
        // Made here, on the fetcher's own thread, where its replies are read.
        m_network = new QNetworkAccessManager(this);
    }
    while (!m_waiting.empty() && static_cast<int>(m_running.size()) < SnapshotFetcher::kAtOnce) {
        const Job job = m_waiting.front();
        m_waiting.pop_front();
        QNetworkRequest request(job.address);
        request.setMaximumRedirectsAllowed(3);
        QNetworkReply* reply = m_network->get(request);
        // The bytes come to the picture a piece at a time, never more than a piece ahead of it.
        reply->setReadBufferSize(kPiece);
        Running& running = m_running[reply];
        running.job = job;
        running.deadline = new QTimer(this);
        running.deadline->setSingleShot(true);
        connect(running.deadline, &QTimer::timeout, this, [this, reply] {
            Refuse(reply, QStringLiteral("no picture within %1 s")
                              .arg(static_cast<double>(m_longest.count()) / 1000.0));
        });
        // The limit covers the whole transfer, redirects included, but not the time spent in
        // m_waiting.
        running.deadline->start(m_longest);
        Watch(reply);
    }
}

void SnapshotWorker::Watch(QNetworkReply* reply) {
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        // Turns down a large picture before its body is taken in. A camera that sends no length
        // passes here and is measured as the bytes arrive.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > SnapshotFetcher::kMostBytes) {
            Refuse(reply, QStringLiteral("the camera offers %1 bytes, more than a picture's %2")
                              .arg(length.toLongLong())
                              .arg(MiB(SnapshotFetcher::kMostBytes)));
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        const auto running = m_running.find(reply);
        if (running == m_running.end() || !running->second.refusal.isEmpty()) {
            return;
        }
        QByteArray& picture = running->second.picture;
        // Reads at most one byte past the limit, enough to know that it is exceeded: with the
        // limit already reached, 1 byte is asked for.
        picture += reply->read(SnapshotFetcher::kMostBytes + 1 - picture.size());
        if (picture.size() > SnapshotFetcher::kMostBytes) {
            // Cleared before Refuse, whose abort may lead to Finished and leave this reference
            // without its entry.
            picture.clear();
            Refuse(reply,
                   QStringLiteral("the picture is over %1").arg(MiB(SnapshotFetcher::kMostBytes)));
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { Finished(reply); });
}

// Only the first reason counts: further signals or a deadline that passes meanwhile find the
// refusal set and change nothing. It is stored before the abort, because Finished reads it and may
// run within that call.
void SnapshotWorker::Refuse(QNetworkReply* reply, const QString& why) {
    const auto running = m_running.find(reply);
    if (running == m_running.end() || !running->second.refusal.isEmpty()) {
        return;
    }
    running->second.refusal = why;
    reply->abort();  // finished follows, with the refusal as the reason
}

void SnapshotWorker::Finished(QNetworkReply* reply) {
    reply->deleteLater();
    const auto found = m_running.find(reply);
    if (found == m_running.end()) {
        return;
    }
    // Moved out of the map so that the slot is free when StartNext counts the running replies at
    // the end.
    Running running = std::move(found->second);
    m_running.erase(found);
    running.deadline->stop();
    running.deadline->deleteLater();
    const Job& job = running.job;
    QString why = running.refusal;
    QByteArray& picture = running.picture;
    // Stays 0 when no HTTP answer came, as with a refused connection, and the network error is
    // told. A 404 sets an error as well, but its status sends it to the next branch.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (why.isEmpty() && reply->error() != QNetworkReply::NoError && status == 0) {
        why = reply->errorString();
    } else if (why.isEmpty() && status != 200) {
        why = QStringLiteral("the camera answered HTTP %1 %2")
                  .arg(status)
                  .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (why.isEmpty()) {
        // Bytes can remain that no readyRead has taken, so the rest is read here under the same
        // limit.
        picture += reply->read(SnapshotFetcher::kMostBytes + 1 - picture.size());
        if (picture.size() > SnapshotFetcher::kMostBytes) {
            why = QStringLiteral("the picture is over %1").arg(MiB(SnapshotFetcher::kMostBytes));
        } else if (!picture.startsWith("\xFF\xD8")) {  // JPEG's start-of-image marker
            why = QStringLiteral("what came is no JPEG picture (%1)")
                      .arg(reply->header(QNetworkRequest::ContentTypeHeader).toString());
        }
    }
    // A refused or replaced fetch arrives here with its reason already set, so it does not touch
    // the file on disk.
    if (why.isEmpty()) {
        if (const StoreFailure failure = PresetPictures::Write(job.path, picture)) {
            why = *failure;
        }
    }
    if (running.replaced) {
        // Nothing to tell: the fetch that replaced it tells its own.
    } else if (!why.isEmpty()) {
        emit Failed(job.tag, why);
    } else {
        emit Fetched(job.tag, job.path);
    }
    StartNext();
}

SnapshotFetcher::SnapshotFetcher(std::chrono::milliseconds longest, QObject* parent)
    : QObject(parent), m_worker(new SnapshotWorker(longest)) {
    m_thread.setObjectName(QStringLiteral("snapshots"));
    // Moving works only because the worker was made without a parent. From here on it is reached
    // through queued calls.
    m_worker->moveToThread(&m_thread);
    // Deleted on its thread as the thread ends, with the replies still running.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &SnapshotWorker::Fetched, this, &SnapshotFetcher::Fetched,
            Qt::QueuedConnection);
    connect(m_worker, &SnapshotWorker::Failed, this, &SnapshotFetcher::Failed,
            Qt::QueuedConnection);
    m_thread.start();
}

// Blocks until the thread has ended; destroying a QThread that still runs would bring the program
// down.
SnapshotFetcher::~SnapshotFetcher() {
    m_thread.quit();
    m_thread.wait();
}

// Returns at once. The arguments are copied into the queued call, so the caller's may go away.
void SnapshotFetcher::Fetch(const QUrl& address, const QString& path, const QString& tag) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, address, path, tag] { worker->Fetch(address, path, tag); },
        Qt::QueuedConnection);
}

#include "snapshot_fetcher.moc"
