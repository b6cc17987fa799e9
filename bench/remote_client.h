#pragma once

// A client of the remote control in plain POSIX sockets, so that nothing of Qt's client side is
// timed: kept-alive HTTP requests with the token, and a WebSocket's text frames. Loopback only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// An address of 127.0.0.0/8 (127.0.0.1 unless told) and a port.
inline sockaddr_in Loopback(std::uint16_t port, in_addr_t host = INADDR_LOOPBACK) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    return address;
}

// Reads one HTTP reply whole (headers, then Content-Length bytes); false on a closed socket.
inline bool ReadReply(int fd, std::string& buffer, int& status) {
    std::size_t header_end = std::string::npos;
    char chunk[4096];
    while ((header_end = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    status = std::atoi(buffer.c_str() + 9);
    std::size_t length = 0;
    const std::size_t field = buffer.find("Content-Length: ");
    if (field != std::string::npos && field < header_end) {
        length = std::strtoul(buffer.c_str() + field + 16, nullptr, 10);
    }
    while (buffer.size() < header_end + 4 + length) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    buffer.erase(0, header_end + 4 + length);
    return true;
}

// A POST to /api/v1/ROUTE with the JSON body and the token.
inline std::string Request(const char* route, const std::string& body, const std::string& token) {
    return std::string("POST /api/v1/") + route +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// A client's text frame: final, masked (clients must mask), payload under 126 bytes.
inline std::string MaskedTextFrame(const std::string& text) {
    const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
    std::string frame;
    frame += static_cast<char>(0x81);
    frame += static_cast<char>(0x80 | text.size());
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        frame += static_cast<char>(text[i] ^ mask[i % 4]);
    }
    return frame;
}

// Reads server frames (never masked) until one carries a reply (an "id"), whose status it gives;
// events are skipped. False on a closed socket.
inline bool ReadWebSocketReply(int fd, std::string& buffer, int& status) {
    char chunk[4096];
    for (;;) {
        while (buffer.size() >= 2) {
            std::size_t length = static_cast<unsigned char>(buffer[1]) & 0x7F;
            std::size_t header = 2;
            if (length == 126) {
                if (buffer.size() < 4) {
                    break;
                }
                length = (static_cast<std::size_t>(static_cast<unsigned char>(buffer[2])) << 8) |
                         static_cast<unsigned char>(buffer[3]);
                header = 4;
            }
            if (buffer.size() < header + length) {
                break;
            }
            const std::string payload = buffer.substr(header, length);
            buffer.erase(0, header + length);
            if (payload.find("\"id\"") != std::string::npos) {
                // The reply's own fields come before "status" in the server's key order.
                const std::size_t field = payload.rfind("\"status\":");
                status = field == std::string::npos ? 0 : std::atoi(payload.c_str() + field + 9);
                return true;
            }
        }
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

// A TCP connection to the server's port on 127.0.0.1, with TCP_NODELAY; from the given loopback
// address when one is given (the server counts plain HTTP clients by address). -1 on failure.
inline int Connect(std::uint16_t port, in_addr_t source = INADDR_ANY) {
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(tcp, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in from = Loopback(0, source);
    if (source != INADDR_ANY &&
        ::bind(tcp, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
        std::perror("bind");
        ::close(tcp);
        return -1;
    }
    const sockaddr_in server = Loopback(port);
    if (::connect(tcp, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        std::perror("connect");
        ::close(tcp);
        return -1;
    }
    return tcp;
}

// Opens the WebSocket on a new connection; -1 when the server does not switch protocols. What
// came after the server's answer (frames already sent) is left in the buffer, for
// ReadWebSocketReply.
inline int OpenWebSocket(std::uint16_t port, const std::string& token, std::string& buffer) {
    const int tcp = Connect(port);
    const std::string upgrade = "GET /api/v1/ws?token=" + token +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: "
                                "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (tcp < 0 || ::send(tcp, upgrade.data(), upgrade.size(), 0) < 0) {
        return -1;
    }
    std::string answer;
    char chunk[1024];
    std::size_t answer_end = std::string::npos;
    while ((answer_end = answer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(tcp, chunk, sizeof chunk, 0);
        if (got <= 0) {
            ::close(tcp);
            return -1;
        }
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    if (answer.compare(0, 12, "HTTP/1.1 101") != 0) {
        ::close(tcp);
        return -1;
    }
    buffer.assign(answer, answer_end + 4);
    return tcp;
}
