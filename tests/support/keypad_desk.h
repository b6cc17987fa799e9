#pragma once

#include <functional>
#include <memory>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "application.h"
#include "keypad/keypad_window.h"
#include "support/loopback_udp.h"
#include "support/recording_links.h"

// A keypad over a settings file in a temporary folder, every endpoint on loopback, sent to at a
// free port that a listener holds first (the network link then reports the port taken, and
// sends). Messages and pauses are recorded, never shown or slept.
struct KeypadDesk {
    explicit KeypadDesk(const std::function<void(Settings&)>& adjust = {}) {
        port = listener.BindFreePort();
        listener_bound = port != 0;
        Settings defaults;
        store.WriteDefaultSettings(defaults);
        Settings settings = defaults;
        settings.IPPort = port;
        settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
        if (adjust) {
            adjust(settings);
        }
        station.UseSettings(settings);
    }
    ~KeypadDesk() { keypad.reset(); }

    // The keypad as the application runs it; with the dialogs, its Configure and ">" buttons
    // open them.
    void OpenKeypad(bool with_dialogs) {
        keypad = std::make_unique<KeypadWindow>(station, store);
        if (with_dialogs) {
            extended = &ConnectDialogs(*keypad, station, store);
        }
        keypad->show();
    }
    // Waits until the keypad has opened its links; the network link finds its port taken.
    bool LinksOpen() {
        return QTest::qWaitFor([this] {
            return log.events.contains(QStringLiteral("error: Settings connect error (4)"));
        });
    }
    // Every datagram the listener has had, as hex text.
    QStringList Frames() {
        QStringList hex;
        for (const QByteArray& datagram : listener.Received()) {
            hex << QString::fromLatin1(datagram.toHex(' ').toUpper());
        }
        return hex;
    }
    QString Stored(const QString& name) const {
        const QSettings raw(dir.filePath("Talvero.conf"), QSettings::IniFormat);
        return raw.value(QStringLiteral("Settings/") + name).toString();
    }

    QTemporaryDir dir;
    SettingsStore store{dir.filePath("Talvero.conf")};
    EventLog log;
    RecordingMessages messages{log};
    RecordingPause pause{log};
    Station station{messages, pause};
    UdpListener listener;
    quint16 port = 0;
    bool listener_bound = false;
    std::unique_ptr<KeypadWindow> keypad;
    ExtendedWindow* extended = nullptr;
};
