#pragma once

#include <map>

#include "settings/camera_credentials.h"

// The cameras' passwords in Talvero-credentials.conf beside the settings file, readable and
// writable by the user alone (0600, and closed to others again when found open), group
// [Cameras], one key per camera number: "12=…". Read once when made; each change is written at
// once.
class CredentialsFile final : public CameraCredentials {
public:
    static constexpr const char* kFileName = "Talvero-credentials.conf";

    // The file in the folder (the settings file's).
    explicit CredentialsFile(const QString& folder);

    QString PasswordOf(int camera) const override;
    std::optional<QString> Keep(int camera, const QString& password) override;
    QString Place() const override { return m_path; }

    const QString& Path() const { return m_path; }

private:
    QString m_path;
    std::map<int, QString> m_passwords;
};
