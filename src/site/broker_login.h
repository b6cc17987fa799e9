#pragma once

#include <QString>

#include "broker_url.h"

// How a client reaches a broker and logs in: the same for the site and for every desk.
struct BrokerLogin {
    BrokerUrl broker;
    // The certificate authority that signed the broker's certificate, for mqtts.
    QString ca_file;
    // Empty for a broker without users.
    QString user;
    QString password;
};
