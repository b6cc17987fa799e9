#pragma once

#include <chrono>

#include <QtGlobal>

// Every limit of the remote control, in one place (docs/remote-api.md lists them). Each is
// checked while a request is read, before any work is done for it, so that no client, with the
// token or without, can make the keypad hold more than these.

// The request line and headers of one HTTP request; over it: 431, and the connection closed.
inline constexpr qsizetype kMaxRequestHead = 8192;
// The body of a request and a WebSocket command; over it: 413.
inline constexpr qsizetype kMaxRequestBody = 4096;
// The most of one WebSocket message that is read to find its id for the 413; over it the
// connection is closed with 1009.
inline constexpr qsizetype kMaxWebSocketMessage = 65536;
// A request must be whole this long after its first byte (408, closed): a client that trickles
// its headers cannot hold a connection.
inline constexpr std::chrono::milliseconds kRequestDeadline{5000};
// A connection that has not made a request with the right token this long after it opened (or
// after its last one) is closed.
inline constexpr std::chrono::milliseconds kStrangerIdle{5000};
// A kept-alive HTTP connection with the token, idle this long, is closed (a WebSocket is not).
inline constexpr std::chrono::milliseconds kClientIdle{60000};
// What may wait to be sent on one connection (replies, events) before the client is taken for
// one that does not read, and dropped.
inline constexpr qsizetype kMaxQueuedOutput = qsizetype{256} * 1024;
// Bytes taken off one connection's socket at a time: the rest waits in the kernel, which then
// slows the sender.
inline constexpr qsizetype kSocketReadBuffer = qsizetype{16} * 1024;

// Connections that have made a request with the right token (HTTP kept alive and WebSockets).
inline constexpr int kMostClients = 32;
// Connections that have not yet: a newcomer beyond these closes the one that waited longest, so
// that strangers can never take the places of the clients with the token.
inline constexpr int kMostStrangers = 16;
// Commands one connection runs at a time: the rest wait until every other connection has had
// its turn.
inline constexpr int kCommandsPerTurn = 8;
// Commands one client may send in a second (an address for HTTP, a connection for a WebSocket).
inline constexpr int kCommandsPerSecond = 100;

// Wrong tokens: the reply to each waits, on its own connection, kGuessDelay doubled for each
// earlier wrong token on that connection; and once more than kFreeGuesses wrong tokens came in
// kGuessWindow from anyone, kGuessDelay doubled for each further one. Both up to
// kLongestGuessDelay. A request with the right token never waits.
inline constexpr std::chrono::milliseconds kGuessDelay{250};
inline constexpr int kFreeGuesses = 10;
inline constexpr std::chrono::milliseconds kGuessWindow{60000};
inline constexpr std::chrono::milliseconds kLongestGuessDelay{10000};
