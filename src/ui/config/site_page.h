#pragma once

#include <QDialog>

#include "settings/settings_store.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// The configuration's page for the site, captioned "Site": whether the keypad is a desk of a
// site, which broker and site, the desk's name, and the broker user and password. Save checks
// them (a refusal shows under the fields, the page stays open), writes the store's "Site" group
// and the password's own file (readable by the user alone; an empty password field keeps the
// one stored), and closes. The keypad drives through the site, or its own links, from its next
// start.
class SitePage final : public QDialog {
    Q_OBJECT

public:
    SitePage(SettingsStore& store, QWidget* parent = nullptr);

    QCheckBox* Enabled() const { return m_enabled; }
    QLineEdit* Broker() const { return m_broker; }
    QLineEdit* Site() const { return m_site; }
    QLineEdit* Desk() const { return m_desk; }
    QLineEdit* User() const { return m_user; }
    QLineEdit* Password() const { return m_password; }
    QLineEdit* CaFile() const { return m_ca_file; }
    // Why the last Save was refused; empty when it was not.
    QString Problem() const;
    void Save();

private:
    SettingsStore& m_store;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_broker = nullptr;
    QLineEdit* m_site = nullptr;
    QLineEdit* m_desk = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_ca_file = nullptr;
    QLabel* m_problem = nullptr;
};
