/*
 * Asks for Winsock 1.1 on Windows; elsewhere there is nothing to start.
 */
#include "links/socket_startup.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>

bool StartSockets() {
    WSADATA data;
    return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}
#else
bool StartSockets() {
    return true;
}
#endif
