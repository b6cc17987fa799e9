#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "links/operator_messages.h"
#include "protocol/frame_assembly.h"
#include "protocol/frame_hand_over.h"
#include "support/recording_dispatcher.h"

// Operator messages go into the same log as pauses, so their order against the pauses shows.
class RecordingMessages final : public OperatorMessages {
public:
    explicit RecordingMessages(EventLog& log) : m_log(log) {}
    void ShowError(const QString& text) override { m_log.events << "error: " + text; }
    void ShowWindowError(const QString& text) override { m_log.events << "window error: " + text; }
    void ShowNotice(const QString& text) override { m_log.events << "notice: " + text; }

private:
    EventLog& m_log;
};

inline QByteArray FrameBytes(const CommandFrame& frame) {
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

inline QByteArray BufferBytes(const AssemblyBuffer& buffer) {
    const std::span<const std::uint8_t> bytes = buffer.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// "3: 00 01 02", the count first so that stray bytes cannot hide.
inline QString DescribeBuffer(const AssemblyBuffer& buffer) {
    const QByteArray bytes = BufferBytes(buffer);
    QString text = QString::number(buffer.Count()) + u':';
    if (!bytes.isEmpty()) {
        text += u' ' + QString::fromLatin1(bytes.toHex(' ').toUpper());
    }
    return text;
}

// Logs the link's buffer as it stands at each hand-over, then passes the hand-over on (to the
// real window handling, which drains) when there is somewhere to pass it.
class HandOverLog final : public FrameHandOver {
public:
    explicit HandOverLog(const AssemblyBuffer& buffer) : m_buffer(buffer) {}
    void SerialFramesArrived() override {
        entries << "serial " + DescribeBuffer(m_buffer);
        if (forward) {
            forward->SerialFramesArrived();
        }
    }
    void NetFramesArrived() override {
        entries << "net " + DescribeBuffer(m_buffer);
        if (forward) {
            forward->NetFramesArrived();
        }
    }

    FrameHandOver* forward = nullptr;
    QStringList entries;

private:
    const AssemblyBuffer& m_buffer;
};
