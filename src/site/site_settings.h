#pragma once

#include <chrono>
#include <set>
#include <variant>

#include <QString>

#include "broker_login.h"
#include "desk_rights.h"
#include "settings/settings.h"

// How long control lasts without a control action, unless the site says otherwise.
inline constexpr std::chrono::milliseconds kDefaultIdleRelease{30000};

// The site's own groups of its settings file, beside the keypad's "Settings" and "Cameras":
//
//   [Site]
//   Broker=mqtt://127.0.0.1:1883      or mqtts://HOST:PORT with CaFile
//   Name=hall                         the site's topics are talvero/hall/...
//   User=site-hall                    left out for a broker without users
//   CaFile=/etc/talvero/broker-ca.crt
//   IdleRelease=30                    seconds without a control action before control is freed
//   Cameras=1-8,12                    the cameras this site owns (1-255); left out: every camera
//                                     the settings give a way to
//   State=/var/lib/talvero-site/hall  where the site keeps which of its cameras move; left out:
//                                     $STATE_DIRECTORY/NAME (a systemd service), else
//                                     $XDG_STATE_HOME/talvero-site/NAME
//   [Desks]
//   alpha=2                           priority 1 (highest) to 9; a desk without a row has 9
//   chief=1 exclusive admin
//
// The broker password is not in the settings file: it is kept in Talvero-site-password beside
// it, readable by the user alone (0600).
struct SiteSettings : BrokerLogin {
    QString name;
    std::chrono::milliseconds idle_release = kDefaultIdleRelease;
    // Empty: every camera the settings give a way to.
    std::set<int> cameras;
    DeskTable desks;
    // The site's own folder: the record of the cameras that move, so that a site that died
    // is followed by one that stops them (and only them).
    QString state_folder;
};

// The site's groups of the file, or why the site cannot run on them ("[Site] Name is missing").
std::variant<SiteSettings, QString> ReadSiteSettings(const QString& settings_path);

// The record of the site's moving cameras, in its state folder.
QString SiteMotionRecordPath(const SiteSettings& site);

// Where the broker password is kept, beside the settings file.
QString SitePasswordPath(const QString& settings_path);

// A secret kept in a file of its own, trimmed: closed to everyone but the user when it was not
// (a copy, a restore). An empty secret, with the reason, when it cannot be read.
struct SecretRead {
    QString secret;
    QString error;
};
SecretRead ReadSecretFile(const QString& path);

// The cameras a site owns: those listed, or else every camera with a row of its own, every
// camera the endpoints' lists name when the network is on, and 1 to 64 on a serial line alone.
std::set<int> SiteCameras(const Settings& settings, const std::set<int>& listed);

// "1-8,12,100-120": cameras 1 to 255; or why the text is not such a list.
std::variant<std::set<int>, QString> ParseCameraList(const QString& text);
