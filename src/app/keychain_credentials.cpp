#include "keychain_credentials.h"

#include <qt6keychain/keychain.h>

namespace {

QString KeyOf(int camera) {
    return QStringLiteral("camera %1").arg(camera);
}

// Whether the job's answer says a store runs: it found the entry or knows it has none.
bool StoreAnswered(const QKeychain::Job& job) {
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

}  // namespace

KeychainCredentials::KeychainCredentials(const QString& folder) : m_file(folder) {}

void KeychainCredentials::Start(const std::vector<int>& cameras, std::function<void()> read,
                                std::function<void(const QString&)> problem) {
    m_read_done = std::move(read);
    m_problem = std::move(problem);
    // One answer is enough to know whether a store runs; with no camera, a probe of its own.
    const std::vector<int> asked = cameras.empty() ? std::vector<int>{0} : cameras;
    m_waiting = static_cast<int>(asked.size());
    for (const int camera : asked) {
        auto* job = new QKeychain::ReadPasswordJob(QLatin1String(kService), this);
        job->setKey(KeyOf(camera));
        connect(job, &QKeychain::Job::finished, this,
                [this, camera](QKeychain::Job* done) { Read(camera, done); });
        job->start();
    }
}

void KeychainCredentials::Read(int camera, QKeychain::Job* job) {
    if (StoreAnswered(*job)) {
        m_store_runs = true;
        const QString password = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
        if (camera != 0 && !password.isEmpty()) {
            m_read[camera] = password;
        }
    }
    if (--m_waiting == 0 && m_read_done) {
        m_read_done();
    }
}

QString KeychainCredentials::PasswordOf(int camera) const {
    const auto found = m_read.find(camera);
    return found != m_read.end() ? found->second : m_file.PasswordOf(camera);
}

std::optional<QString> KeychainCredentials::Keep(int camera, const QString& password) {
    if (!m_store_runs) {
        return m_file.Keep(camera, password);
    }
    if (PasswordOf(camera) == password) {
        return std::nullopt;
    }
    QKeychain::Job* job = nullptr;
    if (password.isEmpty()) {
        m_read.erase(camera);
        job = new QKeychain::DeletePasswordJob(QLatin1String(kService), this);
    } else {
        m_read[camera] = password;
        auto* write = new QKeychain::WritePasswordJob(QLatin1String(kService), this);
        write->setTextData(password);
        job = write;
    }
    job->setKey(KeyOf(camera));
    connect(job, &QKeychain::Job::finished, this, [this, camera, password](QKeychain::Job* done) {
        if (done->error() == QKeychain::NoError || done->error() == QKeychain::EntryNotFound) {
            // The file keeps no copy of what the store keeps.
            m_file.Keep(camera, QString());
            return;
        }
        // Kept in the file instead, so that it is not lost; the operator hears why.
        const std::optional<QString> failed = m_file.Keep(camera, password);
        if (m_problem) {
            m_problem(QStringLiteral("the desktop's secret store: %1%2")
                          .arg(done->errorString(),
                               failed ? QStringLiteral("; %1").arg(*failed)
                                      : QStringLiteral("; kept in %1").arg(m_file.Path())));
        }
    });
    job->start();
    return std::nullopt;
}

QString KeychainCredentials::Place() const {
    return m_store_runs ? QStringLiteral("the desktop's secret store") : m_file.Path();
}
