#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include <QByteArray>

#include <QString>

#include "protocol/frame_format.h"
#include "protocol/wire_frame.h"

enum class WireDirection {
    Sent,      // a frame handed to a link
    Received,  // a whole frame taken off a link
    Note,      // something that happened to a link (a device lost, reopened)
};

// One thing seen on the wire.
// What a note is about, for whoever acts on notes rather than reads them.
enum class NoteKind { Plain, SerialDeviceLost, SerialDeviceBack };

// One request to a camera that answers each with a reply (ONVIF over HTTP), as the monitor shows
// it: "ContinuousMove pan 0.50 tilt 0.00 → 200 OK 3.1 ms", "Stop → SOAP fault ter:NotAuthorized".
// The XML is kept with the token's password digest and nonce masked.
struct WireExchange {
    QString request;    // the operation and what it asks: "ContinuousMove pan 0.50 tilt 0.00"
    QString outcome;    // "200 OK", "SOAP fault ter:NotAuthorized", "no answer within 3000 ms"
    bool taken = true;  // the camera answered with success
    std::chrono::microseconds took{0};
    QByteArray request_xml;
    QByteArray reply_xml;

    // "ContinuousMove pan 0.50 tilt 0.00 → 200 OK 3.1 ms"
    QString Summary() const;
};

struct WireEvent {
    std::chrono::system_clock::time_point time;
    WireDirection direction = WireDirection::Sent;
    // The serial device ("serial /dev/ttyUSB0") or the UDP endpoint a frame went to or came from
    // ("udp 192.168.0.93:6000").
    QString link;
    // The bytes as the link carried them; empty for a note.
    WireFrame frame;
    // For a send: whether the link took the frame. A frame the link refused still shows, so the
    // operator sees what did not go out.
    bool delivered = true;
    // What a note says, and what it is about.
    QString note;
    NoteKind note_kind = NoteKind::Plain;
    // The camera the frame or note is for (or came from), as the operator numbers it; 0 when no
    // camera is known (a frame heard from a peer, a note about a link).
    int camera = 0;
    // How the frame's protocol numbers what it leaves to the site, for reading it.
    FrameFormat format;
    // For a request to a camera that answers over HTTP: the exchange, in place of a frame.
    std::optional<WireExchange> exchange;
};

// Every frame sent and received, and every link note, goes through here to whoever watches:
// the monitor window's log, the wire log category, the command-line tool.
class WireTap {
public:
    using Watcher = std::function<void(const WireEvent&)>;
    // What Unwatch takes to stop a watcher; never given twice by one tap.
    enum class WatchId : std::uint64_t {};

    // Watchers are called in the order they were added, until they are unwatched. One added
    // from inside a call is called from the next event on.
    WatchId Watch(Watcher watcher);
    // The watcher is not called again, not even for the event being reported when a watcher
    // (itself or another) unwatches it from inside a call; it is let go at once, or at the next
    // Watch or Unwatch when a call was running. An id already unwatched does nothing.
    void Unwatch(WatchId id);
    void Report(const WireEvent& event) const;

private:
    struct Entry {
        WatchId id;
        Watcher watcher;
        bool unwatched = false;
    };
    // Erases the unwatched entries, unless a report runs: its caller may be one of them.
    void SweepUnwatched();

    // A deque: a watcher added from inside a call leaves the one running where it is.
    std::deque<Entry> m_watchers;
    std::uint64_t m_next_id = 0;
    // How many reports run, one inside another when a watcher's work reports again.
    mutable int m_reporting = 0;
};

// How a link is named in the monitor and the wire log.
QString SerialLinkName(const QString& device);
QString UdpLinkName(const QString& host, quint16 port);
QString TcpLinkName(const QString& host, quint16 port);
// "http 10.0.0.20:80", "https cam.local" (no port: the scheme's own).
QString HttpLinkName(const QString& scheme, const QString& host, quint16 port);
