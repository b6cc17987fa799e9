#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QString>

#include "protocol/wire_frame.h"

enum class WireDirection {
    Sent,      // a frame handed to a link
    Received,  // a whole frame taken off a link
    Note,      // something that happened to a link (a device lost, reopened)
};

// One thing seen on the wire.
// What a note is about, for whoever acts on notes rather than reads them.
enum class NoteKind { Plain, SerialDeviceLost, SerialDeviceBack };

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
};

// Every frame sent and received, and every link note, goes through here to whoever watches:
// the monitor window's log, the wire log category, the command-line tool.
class WireTap {
public:
    using Watcher = std::function<void(const WireEvent&)>;

    // Watchers stay for the tap's life; they are called in the order they were added.
    void Watch(Watcher watcher) { m_watchers.push_back(std::move(watcher)); }
    void Report(const WireEvent& event) const {
        for (const Watcher& watcher : m_watchers) {
            watcher(event);
        }
    }

private:
    std::vector<Watcher> m_watchers;
};

// How a link is named in the monitor and the wire log.
QString SerialLinkName(const QString& device);
QString UdpLinkName(const QString& host, quint16 port);
