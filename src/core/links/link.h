#pragma once

#include <functional>
#include <utility>

#include <QObject>
#include <QString>

#include "protocol/frame_assembly.h"
#include "protocol/wire_frame.h"

// What went wrong on a link, by kind, with the reason the system gave where it gave one
// ("Permission denied", "Address already in use").
struct LinkError {
    enum class Kind {
        SocketsNotStarted,  // the system's sockets library would not start
        SendSocket,         // the send socket could not be made
        ReceiveSocket,      // the receive socket could not be made
        ReceivePortTaken,   // the receive port is held by another program
        SendFailed,         // a frame could not be sent
        ConnectFailed,      // a stream connection to a camera failed or was refused
    };
    Kind kind = Kind::SendFailed;
    QString reason;
};

// One transport to the cameras: the serial line, UDP datagrams and TCP streams. The
// router sends every frame through this interface; received bytes wait in the link's buffer for
// the window to take them off as frames; errors go to the owner, which alone tells the operator.
class Link {
public:
    virtual ~Link() = default;

    // Sends the frame where the link points now; true when the link took it.
    virtual bool Send(const WireFrame& frame) = 0;
    // Where frames go now, as the wire log and the monitor name it ("serial /dev/ttyUSB0",
    // "udp 192.168.0.93:6000").
    virtual QString Name() const = 0;
    // Bytes received, waiting to be taken off as frames.
    virtual AssemblyBuffer& Buffer() = 0;

    // Errors are handed to the sink from now on.
    void ReportErrorsTo(std::function<void(const LinkError&)> sink) {
        m_error_sink = std::move(sink);
    }

protected:
    void ReportError(const LinkError& error) const {
        if (m_error_sink) {
            m_error_sink(error);
        }
    }

    // Tells of the error once the present frame's handling is over: a box opened at once would
    // let frames sent while it is open reach the wire log and the monitor before the one it is
    // about. context is the link's own object, whose loop runs the report.
    void ReportErrorLater(QObject* context, const LinkError& error) const {
        QMetaObject::invokeMethod(
            context, [this, error] { ReportError(error); }, Qt::QueuedConnection);
    }

private:
    std::function<void(const LinkError&)> m_error_sink;
};
