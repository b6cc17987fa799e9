#pragma once

#include <QString>

// The remote control's access token, kept in a file of its own beside the settings that only
// the user may read or write (0600): the settings file may be shared or shown, the token must
// not be.
class RemoteTokenFile {
public:
    explicit RemoteTokenFile(const QString& folder);

    // The token in the file; a new one, written there, when the file has none or a damaged one.
    // Empty, with the reason in Error(), when it cannot be written.
    QString ReadOrCreate();
    // A new token in the file from now on; the old one no longer lets anyone in.
    QString Renew();
    const QString& Path() const { return m_path; }
    const QString& Error() const { return m_error; }

private:
    QString Write(const QString& token);

    QString m_path;
    QString m_error;
};
