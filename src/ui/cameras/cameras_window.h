#pragma once

#include <map>
#include <optional>

#include <QDialog>

#include "cameras/camera_row_form.h"
#include "onvif/ws_discovery.h"
#include "settings/camera_row.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class SettingsStore;
class Station;

// The Cameras window, from the configuration dialog and the keypad's context menu: the cameras
// that have a row of their own (number, name, protocol, link, wire address, polling), and an
// editor to add, change and remove rows. A row is checked when it is added or changed, and the
// reason it cannot be one is shown under the editor. Save writes the rows to the store and hands
// the station its settings with them, so that the routes are rebuilt; Cancel changes nothing.
// An ONVIF camera's row takes its device service's URL, its login, profile and pin; its password
// is shown masked and kept in the station's credentials, never in the settings file. "Find
// cameras…" lists the ONVIF cameras that answer a WS-Discovery probe, each a row in one click.
class CamerasWindow final : public QDialog {
    Q_OBJECT

public:
    CamerasWindow(Station& station, SettingsStore& store, QWidget* parent = nullptr);

    // The rows as the window has them now, saved or not.
    const std::map<int, CameraRow>& Rows() const { return m_rows; }

    QTableWidget& Table() { return *m_table; }
    QLineEdit& CameraField() { return *m_camera; }
    QLineEdit& NameField() { return *m_name; }
    QComboBox& ProtocolBox() { return *m_protocol; }
    QComboBox& LinkBox() { return *m_link; }
    QLineEdit& HostField() { return *m_host; }
    QLineEdit& PortField() { return *m_port; }
    QLineEdit& AddressField() { return *m_address; }
    QCheckBox& PollBox() { return *m_poll; }
    QLineEdit& UrlField() { return *m_url; }
    QLineEdit& UserField() { return *m_user; }
    QLineEdit& PasswordField() { return *m_password; }
    QLineEdit& ProfileField() { return *m_profile; }
    QLineEdit& PinField() { return *m_pin; }
    QPushButton& FindButton() { return *m_find; }
    // The passwords of the rows that log in, as the window has them now.
    const std::map<int, QString>& Passwords() const { return m_passwords; }
    // A camera found on the network becomes a row: the first free number, its device service,
    // its name; selected, for its login to be typed. The camera number it was given.
    int AddFoundCamera(const ws_discovery::ProbeMatch& camera);
    // Opens "Find cameras…"; what it finds is added by AddFoundCamera.
    QDialog* FindCameras();
    QLabel& ReasonLabel() { return *m_reason; }
    QPushButton& AddButton() { return *m_add; }
    QPushButton& ChangeButton() { return *m_change; }
    QPushButton& RemoveButton() { return *m_remove; }
    QPushButton& SaveButton() { return *m_save; }
    QPushButton& CancelButton() { return *m_cancel; }

private:
    void BuildControls();
    void BuildTable();
    // The editor's fields and its Add, Change and Remove buttons, in their frame.
    QGroupBox* BuildEditor();
    void FillTable(std::optional<int> selected);
    // The camera of the row picked in the table.
    std::optional<int> SelectedCamera() const;
    void ShowForm(const CameraRowForm& form);
    CameraRowForm Form() const;
    // Fits the editor to the protocol picked: which fields apply, and the port its cameras
    // usually listen on when the port shown is no one's choice.
    void OnProtocolPicked();
    void OnSelectionChanged();
    // Adds the editor's row, or replaces the selected camera's row with it.
    void TakeForm(std::optional<int> replacing);
    void OnRemove();
    void OnSave();
    // A new row's editor: the first camera number without a row, VISCA over IP.
    CameraRowForm NewRowForm() const;
    int FirstFreeCamera() const;
    // The port offered for a choice: its cameras' usual one, or the links' port for Pelco.
    QString OfferedPort(int choice) const;

    Station& m_station;
    SettingsStore& m_store;
    std::map<int, CameraRow> m_rows;
    std::map<int, QString> m_passwords;

    QTableWidget* m_table = nullptr;
    QLineEdit* m_camera = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_protocol = nullptr;
    QComboBox* m_link = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_address = nullptr;
    QCheckBox* m_poll = nullptr;
    QLineEdit* m_url = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_profile = nullptr;
    QLineEdit* m_pin = nullptr;
    QPushButton* m_find = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
