#pragma once

#include <optional>

#include <QString>

// Where the passwords of cameras that log in (ONVIF) are kept, out of the settings file, one per
// camera number: the desktop's secret store where one runs, otherwise a file of the user's own
// beside the settings (credentials_file.h). The station asks through this; the program gives it
// the one it has. A password is never logged.
class CameraCredentials {
public:
    virtual ~CameraCredentials() = default;
    // The camera's password; empty when none is kept.
    virtual QString PasswordOf(int camera) const = 0;
    // Keeps the camera's password from now on (an empty one: none is kept); why not, when it
    // could not.
    virtual std::optional<QString> Keep(int camera, const QString& password) = 0;
    // Where they are kept, for the operator: "the desktop's secret store", or the file's path.
    virtual QString Place() const = 0;
};
