#pragma once

#include <QString>

// The keypad as a desk of a site, kept in the store's "Site" group: off unless Enabled says
// true; then every camera is the site's, reached through its broker by intents. The texts are
// kept as stored, and checked by whoever runs the desk. The broker password is not here: it
// lives in a file of its own beside the settings that only the user can read.
//
//   [Site]
//   Enabled=true
//   Broker=mqtt://10.0.0.2:1883      or mqtts://HOST:PORT with CaFile
//   Name=hall                        the site
//   Desk=desk-2                      the desk's name at the site; with User, the user name
//   User=alpha                       the broker user; left out on a broker without users
//   CaFile=/etc/talvero/broker-ca.crt
struct SiteDeskSettings {
    bool enabled = false;
    QString broker;
    QString site;
    QString desk;
    QString user;
    QString ca_file;

    bool operator==(const SiteDeskSettings&) const = default;
};
