#pragma once

#include <QJsonObject>

#include "settings/settings.h"

class RemoteDriver;
class Station;

// The answer to GET /state: the keypad's camera and the motion in force on it, the speed, every
// camera that moves, the links and how they stand, and the cameras' protocols.
QJsonObject StationState(const Station& station, const RemoteDriver& driver);

// The protocol the camera is spoken to in, as the camera table gives it: "Pelco D" ...
const char* ProtocolNameOf(const Settings& settings, int camera);
