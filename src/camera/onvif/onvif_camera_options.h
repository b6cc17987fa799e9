#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "onvif/ws_security.h"

// The ways a real ONVIF camera misbehaves that the virtual one can be told to copy.
struct OnvifQuirks {
    bool ignores_timeout = false;       // a move's Timeout is taken and never ends the move
    bool rejects_timeout = false;       // a move with a Timeout is a fault
    bool whole_seconds_only = false;    // a Timeout with a fraction of a second is a fault
    bool no_stop = false;               // Stop is a fault
    bool no_combined_move = false;      // a move of pan-tilt and zoom at once is a fault
    bool digest_only = false;           // HTTP Digest only; WS-Security tokens are ignored
    bool wsse_only = false;             // WS-Security only; no Digest challenge
    int clock_off_seconds = 0;          // the camera's clock runs this far from the true time
    bool local_time_as_utc = false;     // the clock tells (and checks) local time as UTC
    bool wrong_xaddr = false;           // service addresses name the camera's inside address
    bool slow_status = false;           // GetStatus answers after 1.5 s
    bool presets_need_restart = false;  // GetPresets lists a new preset only after a restart
};

// What talvero-camera --protocol onvif was asked to do.
struct OnvifCameraOptions {
    QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
    quint16 port = 0;
    OnvifCredentials credentials;
    OnvifQuirks quirks;
    bool headless = false;
    int report_ms = 500;
};

// Whether the arguments ask for the ONVIF camera (--protocol onvif).
bool AsksForOnvif(const QStringList& arguments);
// Throws UsageError on a bad argument.
OnvifCameraOptions ParseOnvifCameraOptions(const QStringList& arguments);
QString OnvifCameraUsage();
