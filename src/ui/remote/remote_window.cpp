/*
 * Builds the form that edits the remote control's settings and shows its state. A handler passes
 * an operator's change to RemoteControl only when it differs from what is held there; the Changed
 * signal runs Refresh, which writes the held values back into the controls, and ClientsChanged
 * renews just the client list. The window keeps no settings of its own, so a Refresh must neither
 * pass for an operator's edit nor wipe out one in progress.
 */
#include "remote/remote_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "remote_control.h"

RemoteWindow::RemoteWindow(RemoteControl& remote, QWidget* parent)
    : QWidget(parent, Qt::Window), m_remote(remote) {
    setWindowTitle(QStringLiteral("Remote control"));
    m_on = new QCheckBox(QStringLiteral("On"), this);
    m_all_interfaces =
        new QCheckBox(QStringLiteral("All interfaces (other machines may connect)"), this);
    m_port = new QSpinBox(this);
    // Keeps out port 0 and ends at the largest quint16, so the cast in the port's handler loses
    // nothing.
    m_port->setRange(1, 65535);
    m_address = new QLabel(this);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_token = new QLineEdit(this);
    m_token->setReadOnly(true);
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_new_token = new QPushButton(QStringLiteral("New token"), this);
    m_curl = new QPlainTextEdit(this);
    m_curl->setReadOnly(true);
    m_curl->setMaximumHeight(80);
    m_clients = new QListWidget(this);
    // Requests under another name, or from a web page, are refused unless listed here.
    m_host_names = new QLineEdit(this);
    m_host_names->setPlaceholderText(QStringLiteral("studio-pc.local, 10.0.0.5"));
    m_origins = new QLineEdit(this);
    m_origins->setPlaceholderText(QStringLiteral("http://panel.local:8080"));

    // Made without a parent: the form takes it over when addRow adds it below.
    auto* token_row = new QHBoxLayout;
    token_row->addWidget(m_token, 1);
    token_row->addWidget(m_copy);
    token_row->addWidget(m_new_token);
    auto* form = new QFormLayout(this);
    form->addRow(m_on);
    form->addRow(m_all_interfaces);
    form->addRow(QStringLiteral("Port"), m_port);
    form->addRow(QStringLiteral("Address"), m_address);
    form->addRow(QStringLiteral("Token"), token_row);
    form->addRow(QStringLiteral("Also reached as"), m_host_names);
    form->addRow(QStringLiteral("Web pages let in"), m_origins);
    form->addRow(QStringLiteral("Try it"), m_curl);
    form->addRow(QStringLiteral("Connected"), m_clients);
    form->addRow(m_status);

    connect(m_on, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_remote.Stored().enabled) {
            m_remote.SetEnabled(on);
        }
    });
    connect(m_all_interfaces, &QCheckBox::toggled, this, [this](bool all) {
        if (all != m_remote.Stored().all_interfaces) {
            m_remote.SetAllInterfaces(all);
        }
    });
    // Taken when the operator is done typing, not at each digit.
    connect(m_port, &QSpinBox::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus. Compared with the port
        // shown, not the stored one, so that tabbing through while another port is in use does not
        // store that port.
        if (m_port->value() != ShownPort()) {
            m_remote.SetPort(static_cast<quint16>(m_port->value()));
        }
    });
    // Serves both fields, since SetAllowed takes the two lists together: finishing either one
    // sends the other as it stands.
    const auto allowed = [this] {
        const auto list = [](const QLineEdit* field) {
            QStringList names = field->text().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString& name : names) {
                name = name.trimmed();
            }
            // SkipEmptyParts drops only pieces without any character; a blank one becomes empty by
            // trimming and goes here. "a, ,b," splits into "a", " " and "b" and ends as "a" and
            // "b".
            names.removeAll(QString());
            return names;
        };
        const QStringList hosts = list(m_host_names);
        const QStringList origins = list(m_origins);
        // Compares the parsed lists, so other spacing or a stray comma changes nothing, while
        // another order of the names counts as a change.
        if (hosts != m_remote.Stored().host_names || origins != m_remote.Stored().origins) {
            m_remote.SetAllowed(hosts, origins);
        }
    };
    connect(m_host_names, &QLineEdit::editingFinished, this, allowed);
    connect(m_origins, &QLineEdit::editingFinished, this, allowed);
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_remote.Token()); });
    connect(m_new_token, &QPushButton::clicked, this, [this] { m_remote.RenewToken(); });
    connect(&m_remote, &RemoteControl::Changed, this, &RemoteWindow::Refresh);
    connect(&m_remote, &RemoteControl::ClientsChanged, this, &RemoteWindow::RefreshClients);
    // The handlers are connected by now, so this first fill already relies on the blockers in
    // Refresh.
    Refresh();
}

void RemoteWindow::ShowRaised() {
    Refresh();
    show();
    raise();
    activateWindow();
}

QString RemoteWindow::CurlExample() const {
    // The arg() with two strings fills both places in one pass, so a "%2" inside the token would
    // stay as it is. With no token yet, the word TOKEN holds its place.
    return QStringLiteral(
               "curl -H 'Authorization: Bearer %1' -d '{\"camera\": 1, \"motion\": \"right\", "
               "\"hold_ms\": 400}' %2/press")
        .arg(m_remote.Token().isEmpty() ? QStringLiteral("TOKEN") : m_remote.Token(),
             m_remote.BaseUrl());
}

quint16 RemoteWindow::ShownPort() const {
    // The port in use, which the demo picks for itself, else the one stored.
    return m_remote.IsOn() ? m_remote.Server().Port() : m_remote.Stored().port;
}

void RemoteWindow::Refresh() {
    const RemoteSettings& stored = m_remote.Stored();
    // setChecked emits toggled, which would run the handlers above. The port and text fields need
    // no blocker: setting them from code does not emit editingFinished.
    const QSignalBlocker block_on(m_on);
    const QSignalBlocker block_all(m_all_interfaces);
    m_on->setChecked(stored.enabled || m_remote.IsOn());
    m_all_interfaces->setChecked(stored.all_interfaces);
    // A field with the focus may hold a half-typed value, which a Changed arriving meanwhile would
    // overwrite; the same goes for the two lists below.
    if (!m_port->hasFocus()) {
        m_port->setValue(ShownPort());
    }
    m_address->setText(m_remote.BaseUrl());
    m_token->setText(m_remote.Token());
    if (!m_host_names->hasFocus()) {
        m_host_names->setText(stored.host_names.join(QStringLiteral(", ")));
    }
    if (!m_origins->hasFocus()) {
        m_origins->setText(stored.origins.join(QStringLiteral(", ")));
    }
    // From its start, as the operator reads it out or compares it.
    m_token->setCursorPosition(0);
    m_copy->setEnabled(!m_remote.Token().isEmpty());
    m_curl->setPlainText(CurlExample());
    // An error takes precedence over the on or off state.
    if (!m_remote.Error().isEmpty()) {
        m_status->setText(QStringLiteral("Not on: %1").arg(m_remote.Error()));
    } else {
        m_status->setText(m_remote.IsOn() ? QStringLiteral("Listening.")
                                          : QStringLiteral("Off: no remote client can connect."));
    }
    RefreshClients();
}

void RemoteWindow::RefreshClients() {
    // The list is filled anew each time, so a selected row does not stay selected.
    m_clients->clear();
    m_clients->addItems(m_remote.Clients());
}
