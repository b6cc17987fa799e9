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
};

// A camera number with its row, as the form gives them.
struct NumberedRow {
    int camera = 0;
    CameraRow row;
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
