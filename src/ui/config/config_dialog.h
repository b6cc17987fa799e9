#pragma once

#include <array>

#include <QDialog>

#include "settings/dialog_fields.h"
#include "settings/settings_store.h"
#include "settings/window_position_source.h"
#include "widgets/data_exchange.h"
#include "widgets/template_builder.h"

class Station;

// The configuration dialog, captioned "Configuration": the serial port and its rate, the IP
// mask and port, the eight network endpoints with the device addresses each serves, and which
// links are enabled. The controls edit the dialog's own copy of the settings, so that Cancel
// leaves the keypad's settings as they were; Save writes the store and hands the copy to the
// station. Picking a rate or typing a COM port number copies the controls into the station's
// settings at once, where they stay whatever the dialog's result: the links reopened after the
// dialog use them, the store does not see them. The dialog opens and closes no link of its own,
// except the serial port for Reset's one frame when that port is the only link.
class ConfigDialog final : public QDialog {
    Q_OBJECT

public:
    // main_window gives Save the keypad's position to store with the settings.
    ConfigDialog(Station& station, SettingsStore& store, const WindowPositionSource& main_window,
                 QWidget* parent = nullptr);

private:
    void BuildControls();
    void BindControls();

    void OnSave();
    void OnRatePicked();
    void OnComPortEdited();
    void OnReset();
    // The Cameras window, which stores its rows itself; this dialog's copy takes them after.
    void OnCameras();
    // A value that the store would read back as missing would reset every setting at the next
    // start: false, after telling the operator, when the record holds one.
    bool CheckStorable();
    // After a rate pick or COM port typing: the copy as it stands becomes the station's settings,
    // without the store or the endpoint table hearing of it.
    void CopyToStationNow();

    Station& m_station;
    SettingsStore& m_store;
    const WindowPositionSource& m_main_window;
    // The dialog's copy of the settings: what the controls edit.
    Settings m_settings;
    // The controls' own forms (dialog_fields.h), given back to the copy at Save (the rate at its
    // pick).
    DialogFields m_fields;
    DataExchange m_exchange;
    // The lists as stored when the dialog opened: one the operator did not edit is saved as it
    // is, however it reads.
    std::array<QString, kEndpointCount> m_lists_at_open;
};
