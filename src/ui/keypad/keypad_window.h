#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "keypad_state.h"
#include "settings/settings_store.h"
#include "settings/window_position_source.h"
#include "widgets/data_exchange.h"
#include "widgets/template_builder.h"
#include "widgets/translucent_dialog.h"

class Station;

class IconButton;
class TallyStrip;
class QComboBox;
class QLineEdit;
class QSlider;

// The keypad: the main window, always on top, captioned "Talvero". Its keys drive the camera at
// the current address; it also holds the speed slider, the device number, the AUX and menu
// commands, and the buttons for the configuration and the extended functions.
class KeypadWindow final : public TranslucentDialog, public WindowPositionSource {
    Q_OBJECT

public:
    KeypadWindow(Station& station, SettingsStore& store, QWidget* parent = nullptr);
    ~KeypadWindow() override;

    std::optional<QPoint> MainWindowPosition() const override;

    // Escape or the window manager: the operator's opacity is kept for the next start.
    void reject() override;
    // The device number as the station has it now, after another input changed it.
    void ShowCurrentDevice();
    // A remote client holds a motion: a mark at the keypad's corner and its tooltip say so.
    void ShowRemoteDriving(bool driving);
    bool ShowsRemoteDriving() const;
    // The switcher's tally on the device field and the strip under the keys (shown, the window
    // growing by its height, once tally is in use: its input on, or a tally heard).
    void ShowTally();
    const TallyStrip* Strip() const { return m_tally_strip; }
    // What the device field says of a camera beyond whether it answers: for a desk of a site,
    // the site's word on it ("Camera 5 is controlled by bravo"); empty for nothing. The field
    // turns red with the text as its tooltip while there is one.
    void SetDeviceNotice(std::function<QString(int camera)> notice);
    // The device field shows again what is known of the camera picked.
    void RefreshDeviceField() { ShowWhetherCameraAnswers(); }

signals:
    // The Configure and ">" buttons; the application connects the dialogs it has.
    void ConfigureRequested();
    void ExtendedRequested();
    // The links the settings enable were opened, once, after the keypad was first painted.
    void LinksOpened();
    // From the keypad's context menu: the keyboard and gamepad help, the traffic monitor, the
    // remote control window. The Cameras window is asked for like the configuration: the links
    // are closed while it runs and opened again after it.
    void HelpRequested();
    void MonitorRequested();
    void RemoteRequested();
    void CamerasRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The device field turns red, with the reason as its tooltip, while the camera picked does
    // not answer.
    void ShowWhetherCameraAnswers();
    void BuildControls();
    void BindControls();
    void GiveIcons();
    void PlaceAtSavedPosition();
    void OpenLinksOnce();
    void OpenCameras();

    void OnMotionPressed(Motion motion);
    void OnMotionReleased();
    void OnSpeedChanged();
    void OnDeviceNumberEdited();
    void OnAuxListChanged();
    void OnExit();

    Station& m_station;
    SettingsStore& m_store;
    DataExchange m_exchange;
    // The slider is read upside down (top is fastest): this position gives the start speed.
    std::int32_t m_trackbar_position = 100 - kStartKeypadSpeed;
    std::int32_t m_device_number = 1;
    bool m_links_opened = false;
    QWidget* m_remote_mark = nullptr;
    TallyStrip* m_tally_strip = nullptr;
    std::function<QString(int)> m_device_notice;
};
