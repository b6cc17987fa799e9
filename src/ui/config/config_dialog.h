#pragma once

#include <array>

#include <QDialog>

#include "settings/settings_store.h"
#include "settings/window_position_source.h"
#include "widgets/data_exchange.h"
#include "widgets/template_builder.h"

class Station;

// The configuration dialog, captioned "Configuration": the serial port and its rate, the IP
// mask and port, the eight network endpoints with the device addresses each serves, and which
// links are enabled. Every control edits the settings record in place; only Save writes the
// store and rebuilds the endpoint table. The dialog opens and closes no link of its own, except
// the serial port for Reset's one frame when that port is the only link.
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
    // A value that the store would read back as missing would reset every setting at the next
    // start: false, after telling the operator, when the record holds one.
    bool CheckStorable();

    Station& m_station;
    SettingsStore& m_store;
    const WindowPositionSource& m_main_window;
    DataExchange m_exchange;
    // The lists as stored when the dialog opened: one the operator did not edit is saved as it
    // is, however it reads.
    std::array<QString, kEndpointCount> m_lists_at_open;
};
