#pragma once

#include "widgets/data_exchange.h"
#include "widgets/template_builder.h"
#include "widgets/translucent_dialog.h"

class PresetNames;
class PresetNamesPanel;
class Station;

// The extended functions window, captioned "Дополнительно": presets (go to, store, erase) with
// a preset-number keypad, auto scan and auto pan at three speeds or off, and the two pan limits,
// each sent to the current address. One window object serves every opening; it docks at the
// keypad's right edge when it opens and stays where it is afterwards.
class ExtendedWindow final : public TranslucentDialog {
    Q_OBJECT

public:
    explicit ExtendedWindow(Station& station, QWidget* parent = nullptr);
    ~ExtendedWindow() override;
    ExtendedWindow(const ExtendedWindow&) = delete;
    ExtendedWindow& operator=(const ExtendedWindow&) = delete;

    // Set while the window is open; every way of closing it clears it.
    bool IsOpen() const { return m_open; }

    // The operator's names for the presets, beside the preset keys from now on (the window
    // grows by their width), with the button that opens the preset window.
    void ShowPresetNames(PresetNames& names);
    // The names of the camera the keypad drives now.
    void RefreshPresetNames();
    const PresetNamesPanel* NamesPanel() const { return m_names_panel; }

    // The keypad's ">" button: unless the window is open already, it opens at the main window's
    // right edge and top, fading in from 50 to the main window's opacity of the moment.
    void OpenBeside(const TranslucentDialog& main_window);

    // "<<" and Enter: the number box is read back, then the window closes.
    void accept() override;
    // Escape.
    void reject() override;

signals:
    // The names' "Pictures…" button.
    void PicturesRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void OnPresetKey(int number);
    void OnNumberEdited();
    // The key of the preset the camera sits on is marked, as far as the keypad knows.
    void ShowPresetInPlace();

    Station& m_station;
    PresetNames* m_names = nullptr;
    PresetNamesPanel* m_names_panel = nullptr;
    int m_change_listener = 0;
    DataExchange m_exchange;
    bool m_open = false;
};
