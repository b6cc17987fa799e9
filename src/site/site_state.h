#pragma once

#include <set>

#include <QJsonObject>
#include <QString>

#include "control_locks.h"
#include "motion_ledger.h"
#include "settings/settings.h"

// The site's state, retained on talvero/SITE/state for every desk:
//   {"site":"hall","cameras":[{"camera":1,"name":"Pulpit left","protocol":"VISCA over IP",
//     "holder":"alpha","priority":2,"moving":true,"silent":false}, ...]}
// holder is null for a free camera (priority is then left out); silent is true for a camera
// that answers every message and went quiet.
QJsonObject SiteStateJson(const QString& site, const std::set<int>& cameras,
                          const Settings& settings, const MotionLedger& ledger,
                          const ControlLocks& locks, const std::set<int>& silent);

// One change of a camera's holder, on talvero/SITE/lock:
//   {"camera":5,"change":"taken","holder":"chief","previous":"alpha"}
// holder and previous are null where there is none.
QJsonObject LockEventJson(const LockEvent& event);
