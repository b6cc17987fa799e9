#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QObject>

#include "settings/camera_credentials.h"
#include "settings/credentials_file.h"

namespace QKeychain {
class Job;
}

// The cameras' passwords in the desktop's secret store (the Secret Service or KWallet, through
// QtKeychain), one entry per camera number, where one runs; otherwise, and for a camera whose
// password the store does not hold, in Talvero-credentials.conf beside the settings
// (credentials_file.h). The store answers later, never on the keypad's thread's time: the
// passwords are read once at the start, and the station is told when they are known.
class KeychainCredentials final : public QObject, public CameraCredentials {
    Q_OBJECT

public:
    // The name the entries are kept under in the secret store.
    static constexpr const char* kService = "Talvero cameras";

    explicit KeychainCredentials(const QString& folder);

    // Reads the cameras' passwords from the secret store; read calls back once every camera
    // has its answer (and the store is known to run, or not). problem is told what a store that
    // runs could not do, never a password.
    void Start(const std::vector<int>& cameras, std::function<void()> read,
               std::function<void(const QString&)> problem);

    QString PasswordOf(int camera) const override;
    std::optional<QString> Keep(int camera, const QString& password) override;
    QString Place() const override;

    // Whether the secret store answered: it keeps the passwords from now on.
    bool StoreRuns() const { return m_store_runs; }
    const CredentialsFile& File() const { return m_file; }

private:
    void Read(int camera, QKeychain::Job* job);

    CredentialsFile m_file;
    bool m_store_runs = false;
    std::map<int, QString> m_read;
    int m_waiting = 0;
    std::function<void()> m_read_done;
    std::function<void(const QString&)> m_problem;
};
