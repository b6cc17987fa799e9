#pragma once

#include <QObject>

#include "remote_server.h"
#include "remote_token_file.h"
#include "settings/remote_settings.h"
#include "settings/settings_store.h"
#include "steady_remote_clock.h"

// The remote control as the program runs it: the server, its stored settings and its token,
// turned on and off as the operator (or the demo) says.
class RemoteControl final : public QObject {
    Q_OBJECT

public:
    RemoteControl(Station& station, SettingsStore& store, QObject* parent = nullptr);

    // Reads the settings and the token; turns the server on when the settings say so. Returns
    // the values that could not be read.
    std::vector<ResetValue> Load();

    // Each of these is stored, and takes effect at once: the server is started again where it
    // listens now when on.
    void SetEnabled(bool enabled);
    void SetPort(quint16 port);
    void SetAllInterfaces(bool all_interfaces);
    // The names the keypad may be reached by and the web pages whose requests are taken, beside
    // its own (browser_guard.h).
    void SetAllowed(const QStringList& host_names, const QStringList& origins);
    // A new token; clients with the old one are refused from now on.
    void RenewToken();
    // On, on 127.0.0.1 at any free port, stored settings untouched: the demo's way.
    bool StartOnLoopback();
    // Off, every remote motion stopped; the stored settings are untouched.
    void Stop() { m_server.Stop(); }

    const RemoteSettings& Stored() const { return m_settings; }
    bool IsOn() const { return m_server.IsOn(); }
    QString Token() const { return m_token; }
    // http://127.0.0.1:8961/api/v1 as clients on this machine reach it.
    QString BaseUrl() const;
    // Why the server is not on although asked to be; empty when it is or was not asked.
    QString Error() const;
    QStringList Clients() const { return m_server.Clients(); }
    const RemoteServer& Server() const { return m_server; }

signals:
    // On or off, the port, the interfaces or the token changed.
    void Changed();
    void ClientsChanged();
    void DrivingChanged(bool driving);
    void CameraSelected(int camera);
    // A remote client set the keypad's speed (1..100).
    void SpeedChanged(int speed);

private:
    void Apply();
    void Save();

    SettingsStore& m_store;
    SteadyRemoteClock m_clock;
    RemoteServer m_server;
    RemoteTokenFile m_token_file;
    RemoteSettings m_settings;
    QString m_token;
    QString m_error;
};
