#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "operator_messages.h"
#include "reception/frame_assembly.h"
#include "reception/frame_hand_over.h"
#include "support/recording_sinks.h"

// A message as the tests log it: its look, whether a window owns its box, and its text:
// "error: ...", "window error: ...", "warning: ...", "notice: ...".
inline QString DescribeMessage(Message message, const QString& argument, QObject* raised_by) {
    QString look;
    switch (LookOf(message)) {
        case MessageLook::Error:
            look = raised_by != nullptr || MainWindowOwns(message) ? QStringLiteral("window error")
                                                                   : QStringLiteral("error");
            break;
        case MessageLook::Warning:
            look = QStringLiteral("warning");
            break;
        case MessageLook::Notice:
            look = QStringLiteral("notice");
            break;
    }
    return look + QStringLiteral(": ") + MessageText(message, argument);
}

// Operator messages go into the same log as pauses, so their order against the pauses shows.
// With a presenter to forward to, each is shown for real as well.
class RecordingMessages final : public OperatorMessages {
public:
    explicit RecordingMessages(EventLog& log) : m_log(log) {}
    void Show(Message message, const QString& argument, QObject* raised_by) override {
        m_log.events << DescribeMessage(message, argument, raised_by);
        if (forward != nullptr) {
            forward->Show(message, argument, raised_by);
        }
    }
    void Withdraw(Message message) override {
        if (forward != nullptr) {
            forward->Withdraw(message);
        }
    }

    OperatorMessages* forward = nullptr;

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
