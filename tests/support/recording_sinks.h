#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QStringList>

#include "codec/codec_table.h"
#include "command/command_sink.h"
#include "reception/frame_relay.h"
#include "timing/pause.h"
#include "wire/frame_description.h"

// Records what senders do, in order: "FF 01 ..." for a dispatched frame, "pause 200" for a wait.
struct EventLog {
    QStringList events;
};

// Relayed frames go into the log as hex.
class RecordingRelay final : public FrameRelay {
public:
    explicit RecordingRelay(EventLog& log) : m_log(log) {}
    void RelayFrame(const WireFrame& frame) override { m_log.events << FrameToHex(frame); }

private:
    EventLog& m_log;
};

// Commands go into the log as their Pelco-D frames, "pause N" before a frame that waits N ms for
// the one before it.
class RecordingSink final : public CommandSink {
public:
    explicit RecordingSink(EventLog& log) : m_log(log) {}
    void SendTo(int camera, const CameraCommand& command) override {
        const std::optional<EncodedCommand> encoded =
            CodecFor(Protocol::PelcoD).Encode(command, camera);
        if (!encoded) {
            m_log.events << QStringLiteral("no such command");
            return;
        }
        for (const TimedFrame& timed : *encoded) {
            if (timed.after.count() != 0) {
                m_log.events << QStringLiteral("pause %1").arg(timed.after.count());
            }
            m_log.events << FrameToHex(timed.frame);
            if (after_send) {
                after_send();
            }
        }
    }
    std::function<void()> after_send;

private:
    EventLog& m_log;
};

// A frame a test built in Pelco-D's layout, sent as the command it carries, the way every
// command goes (in the route's protocol, owed stops first, the ledger told).
inline void SendFrame(CommandSink& sink, const CommandFrame& frame) {
    if (const std::optional<DecodedFrame> decoded = CodecFor(Protocol::PelcoD).Decode(frame)) {
        sink.SendTo(decoded->wire_address, decoded->command);
    }
}

class RecordingPause final : public Pause {
public:
    explicit RecordingPause(EventLog& log) : m_log(log) {}
    void Wait(std::chrono::milliseconds duration) override {
        m_log.events << QStringLiteral("pause %1").arg(duration.count());
    }

private:
    EventLog& m_log;
};
