#pragma once

// Starts the system's sockets library where one must be started (Windows); true elsewhere.
bool StartSockets();
