#pragma once

#include <QtGlobal>

// The few socket calls Qt does not offer, for each platform.

// Starts the system's sockets library where one must be started (Windows); true elsewhere.
bool StartSockets();

// Clears SO_BROADCAST, which QUdpSocket sets on every datagram socket it makes. Without it a send
// to a broadcast address fails instead of reaching every host on the segment. False when the
// system refused.
bool DisableBroadcast(qintptr socket_descriptor);
