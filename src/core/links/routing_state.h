#pragma once

#include "links/camera_table.h"
#include "settings/inet_address.h"

// Where frames go: every camera's route, and the endpoint the network or the TCP link sends to
// now. Every
// destination value comes from the table.
struct RoutingState {
    CameraTable cameras;
    NetworkAddress current_destination = 0;
    std::uint16_t current_port = 0;  // 0 is the settings' port
};
