#pragma once

#include <map>
#include <optional>

#include <QDialog>

#include "cameras/camera_row_form.h"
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
    // The port offered for a choice: its cameras' usual one, or the links' port for Pelco.
    QString OfferedPort(int choice) const;

    Station& m_station;
    SettingsStore& m_store;
    std::map<int, CameraRow> m_rows;

    QTableWidget* m_table = nullptr;
    QLineEdit* m_camera = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_protocol = nullptr;
    QComboBox* m_link = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_address = nullptr;
    QCheckBox* m_poll = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
