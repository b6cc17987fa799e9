#pragma once

#include <map>
#include <optional>

#include <QString>

#include "settings/camera_row.h"

// The Cameras window's editor as the operator filled it in, every field as typed.
struct CameraRowForm {
    QString camera;
    QString name;
    int choice = 0;  // the index of ProtocolChoices()
    // For the choices that may go either way (Pelco): in datagrams rather than on the serial line.
    bool on_network = false;
    QString host;
    QString port;
    QString address;  // empty: the protocol's own (the camera number, or 1 over IP)
    bool poll = true;
    // ONVIF: the device service's URL, the login, the profile and the certificate's pin.
    QString url;
    QString user;
    QString password;
    QString profile;
    QString pin;
};

// A camera number with its row, as the form gives them, and the password of a camera that logs
// in (kept apart from the row: it never goes into the settings file).
struct NumberedRow {
    int camera = 0;
    CameraRow row;
    QString password;
};

// What reading a form gave: a row, or why it is not one, in words for the operator.
struct FormReading {
    std::optional<NumberedRow> row;
    QString reason;
};

// The row the form gives, checked against the rows there are: `replacing` names the camera whose
// row the form edits, which its own number may keep.
FormReading ReadCameraRowForm(const CameraRowForm& form, const std::map<int, CameraRow>& rows,
                              std::optional<int> replacing);

// The form that shows a row.
CameraRowForm FormOf(const NumberedRow& numbered);

// The transport a choice takes, with the form's pick for the choices that may go either way.
TransportKind TransportOf(int choice, bool on_network);
