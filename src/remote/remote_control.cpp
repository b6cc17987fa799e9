#include "remote_control.h"

RemoteControl::RemoteControl(Station& station, SettingsStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_server(station, m_clock), m_token_file(store.Folder()) {
    connect(&m_server, &RemoteServer::ClientsChanged, this, &RemoteControl::ClientsChanged);
    connect(&m_server, &RemoteServer::DrivingChanged, this, &RemoteControl::DrivingChanged);
    connect(&m_server, &RemoteServer::CameraSelected, this, &RemoteControl::CameraSelected);
    connect(&m_server, &RemoteServer::SpeedChanged, this, &RemoteControl::SpeedChanged);
    // Preset names are kept with the settings and survive restarts.
    m_server.Driver().Presets().UseStore(&m_store);
}

std::vector<ResetValue> RemoteControl::Load() {
    std::vector<ResetValue> reset = m_store.LoadRemoteSettings(m_settings);
    Apply();
    return reset;
}

void RemoteControl::SetEnabled(bool enabled) {
    m_settings.enabled = enabled;
    Save();
}

void RemoteControl::SetPort(quint16 port) {
    m_settings.port = port;
    Save();
}

void RemoteControl::SetAllInterfaces(bool all_interfaces) {
    m_settings.all_interfaces = all_interfaces;
    Save();
}

void RemoteControl::SetAllowed(const QStringList& host_names, const QStringList& origins) {
    m_settings.host_names = host_names;
    m_settings.origins = origins;
    Save();
}

void RemoteControl::RenewToken() {
    m_token = m_token_file.Renew();
    Apply();
}

bool RemoteControl::StartOnLoopback() {
    if (m_token.isEmpty()) {
        m_token = m_token_file.ReadOrCreate();
    }
    m_error.clear();
    if (m_token.isEmpty()) {
        m_error = m_token_file.Error();
    } else if (!m_server.Start(QHostAddress::LocalHost, 0, m_token)) {
        m_error = m_server.Error();
    }
    emit Changed();
    return m_error.isEmpty();
}

QString RemoteControl::BaseUrl() const {
    const quint16 port = m_server.IsOn() ? m_server.Port() : m_settings.port;
    return QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port);
}

QString RemoteControl::Error() const {
    return m_error;
}

void RemoteControl::Save() {
    m_store.SaveRemoteSettings(m_settings);
    Apply();
}

void RemoteControl::Apply() {
    m_error.clear();
    m_server.Allow(m_settings.host_names, m_settings.origins);
    if (!m_settings.enabled) {
        m_server.Stop();
    } else {
        if (m_token.isEmpty()) {
            m_token = m_token_file.ReadOrCreate();
        }
        const QHostAddress address =
            m_settings.all_interfaces ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost;
        if (m_token.isEmpty()) {
            m_server.Stop();
            m_error = m_token_file.Error();
        } else if (!m_server.Start(address, m_settings.port, m_token)) {
            m_error = m_server.Error();
        }
    }
    emit Changed();
}
