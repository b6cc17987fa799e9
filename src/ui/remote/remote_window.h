#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class RemoteControl;

// The remote control window, from the keypad's context menu: the API on or off, where it
// listens, the token with a copy button and a new-token button, a curl example to paste, and the
// clients connected now. Every change takes effect and is stored at once.
class RemoteWindow final : public QWidget {
    Q_OBJECT

public:
    explicit RemoteWindow(RemoteControl& remote, QWidget* parent = nullptr);

    void ShowRaised();
    // The curl command that presses "right" on camera 1 for 400 ms, with the token.
    QString CurlExample() const;

    QCheckBox& OnBox() { return *m_on; }
    QCheckBox& AllInterfacesBox() { return *m_all_interfaces; }
    QSpinBox& PortBox() { return *m_port; }
    QPushButton& CopyButton() { return *m_copy; }
    QPushButton& NewTokenButton() { return *m_new_token; }
    QListWidget& ClientList() { return *m_clients; }
    QLabel& AddressLabel() { return *m_address; }
    QLineEdit& TokenField() { return *m_token; }
    QLineEdit& HostNamesField() { return *m_host_names; }
    QLineEdit& OriginsField() { return *m_origins; }

private:
    void Refresh();
    quint16 ShownPort() const;
    void RefreshClients();

    RemoteControl& m_remote;
    QCheckBox* m_on = nullptr;
    QCheckBox* m_all_interfaces = nullptr;
    QSpinBox* m_port = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_token = nullptr;
    QLineEdit* m_host_names = nullptr;
    QLineEdit* m_origins = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_new_token = nullptr;
    QPlainTextEdit* m_curl = nullptr;
    QListWidget* m_clients = nullptr;
};
