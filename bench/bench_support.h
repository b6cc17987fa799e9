#pragma once

// What the benchmarks share: a loopback listener, a raw pseudo-terminal, numbered frames and a
// quiet message sink.
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QCoreApplication>

#include "operator_messages.h"
#include "pelco/command_frame.h"
#include "settings/inet_address.h"
#include "station.h"

// The port-taken message is expected (the bench's listener holds the link's port); anything
// else is printed.
class QuietMessages final : public OperatorMessages {
public:
    void Show(Message message, const QString& argument, QObject*) override {
        if (message != Message::ReceivePortTaken) {
            std::fprintf(stderr, "link: %s\n", qPrintable(MessageText(message, argument)));
        }
    }
};

// A UDP socket bound to 127.0.0.1 on a free port, with a 2 s receive time-out and a large
// receive buffer.
inline int LoopbackListener(quint16& port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("listener");
        std::exit(1);
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int buffer = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    return fd;
}

inline void MakeRaw(int fd) {
    termios mode{};
    ::tcgetattr(fd, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(fd, TCSANOW, &mode);
}

// How many frames SequenceFrame can number before the numbers repeat.
inline constexpr int kSequenceCount = 64 * 128 * 128;

// Frame n names its own place in the stream: the camera (1 to 64, all routed) carries six bits
// of n and the two data bytes seven each, so that no byte after the sync byte is 0xFF.
inline CommandFrame SequenceFrame(int n) {
    return BuildCommandFrame(std::uint8_t(1 + n % 64), 0x00, 0x02, std::uint8_t((n / 64) & 0x7F),
                             std::uint8_t((n / 8192) & 0x7F));
}

inline std::optional<int> SequenceOf(const std::uint8_t* bytes) {
    CommandFrame frame;
    std::copy_n(bytes, frame.size(), frame.begin());
    if (frame[0] != kSyncByte || frame[1] < 1 || frame[1] > 64 || frame[2] != 0x00 ||
        frame[3] != 0x02 || frame[6] != FrameChecksum(frame)) {
        return std::nullopt;
    }
    return (frame[1] - 1) + frame[4] * 64 + frame[5] * 8192;
}

// The keypad as a relay: it reads the pseudo-terminal whose master side is given at 57600 bit/s
// and sends every camera's frames to the loopback listener on the port.
inline void ConfigureRelay(Station& station, int master, quint16 port) {
    station.settings = DefaultSettings();
    station.settings.FlagCom = 1;
    station.settings.FlagLan = 1;
    station.settings.ComDevice = QString::fromLocal8Bit(::ptsname(master));
    station.settings.BaudRate = 57600;
    station.settings.IPPort = port;
    station.settings.IPAddress[0] = InetAddr(QStringLiteral("127.0.0.1"));
    station.settings.StringNum[0] = QStringLiteral("0-64");
    station.ApplySavedSettings();
}

// Runs the window's loop until the condition holds, at most two seconds; false after that.
template <typename Condition>
bool SpinUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents();
    }
    return true;
}
