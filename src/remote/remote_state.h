#pragma once

#include <QJsonObject>

#include "links/address_list.h"
#include "settings/settings.h"

class RemoteDriver;
class Station;

// The answer to GET /state: the keypad's camera and the motion in force on it, the speed, every
// camera that moves, the links and how they stand, the cameras' protocols, and where the keypad's
// camera points.
QJsonObject StationState(const Station& station, const RemoteDriver& driver);

// Where a camera points, as far as it told (pan and tilt in degrees, zoom 0-1), and the preset
// it sits on: {"camera": 3, "pan": 23.5, "tilt": -4, "zoom": 0.1, "preset": 2}, the parts not
// known left out.
QJsonObject PositionState(const Station& station, int camera);

// The link the camera's messages take, as the traffic monitor names it: "serial /dev/ttyUSB0",
// "udp 10.0.0.5:6000", "tcp 10.0.0.11:5678"; "no route" for a camera that has none.
QString LinkNameOf(const Station& station, int camera);
// Whether the settings name the camera: it has a row, or an endpoint's device list names it.
// Remote clients are told of these cameras alone. listed: the settings' device lists as a table
// (BuildAddressTable), made once for all the cameras asked about.
bool CameraIsConfigured(const Settings& settings, const EndpointTable& listed, int camera);
