/*
 * Wraps native socket calls, one branch per platform, so that callers see plain true or false.
 */
#include "links/platform_sockets.h"

#ifdef Q_OS_WIN
#include <winsock2.h>

bool StartSockets() {
    WSADATA data;
    // Asks for Winsock 1.1; zero is success.
    return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

bool DisableBroadcast(qintptr socket_descriptor) {
    const BOOL off = FALSE;
    // Winsock takes the option value as a char pointer, hence the cast.
    return setsockopt(static_cast<SOCKET>(socket_descriptor), SOL_SOCKET, SO_BROADCAST,
                      reinterpret_cast<const char*>(&off), sizeof off) == 0;
}
#else
#include <sys/socket.h>

bool StartSockets() {
    return true;
}

bool DisableBroadcast(qintptr socket_descriptor) {
    const int off = 0;
    return ::setsockopt(static_cast<int>(socket_descriptor), SOL_SOCKET, SO_BROADCAST, &off,
                        sizeof off) == 0;
}
#endif
