#pragma once

#include <csignal>

#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Two pseudo-terminals joined by socat: the link opens one end, the test plays the device on the
// other. Killing socat takes both ends away at once, as an unplugged adapter would.
class PtyPair {
public:
    static constexpr int kWaitMs = 10000;

    ~PtyPair() { Stop(); }

    // True once socat holds both ends and moves bytes between them.
    bool Start() {
        if (!m_dir.isValid()) {
            return false;
        }
        RemoveLinks();
        m_socat.setReadChannel(QProcess::StandardError);
        m_socat.start(QStringLiteral("socat"),
                      {QStringLiteral("-d"), QStringLiteral("-d"),
                       QStringLiteral("pty,raw,echo=0,link=") + LinkEnd(),
                       QStringLiteral("pty,raw,echo=0,link=") + PeerEnd()});
        if (!m_socat.waitForStarted(kWaitMs)) {
            return false;
        }
        m_pid = m_socat.processId();
        const QDeadlineTimer deadline(kWaitMs);
        QByteArray log;
        while (!log.contains("starting data transfer loop")) {
            if (m_socat.state() != QProcess::Running || deadline.hasExpired()) {
                return false;
            }
            m_socat.waitForReadyRead(int(deadline.remainingTime()));
            log += m_socat.readAll();
        }
        return QFile::exists(LinkEnd()) && QFile::exists(PeerEnd());
    }

    void Stop() {
        if (m_socat.state() == QProcess::NotRunning) {
            return;
        }
        m_socat.terminate();
        if (!m_socat.waitForFinished(kWaitMs)) {
            m_socat.kill();
            m_socat.waitForFinished(kWaitMs);
        }
    }

    // Safe from any thread: only the kernel is asked. The device names go with the devices, as
    // an unplugged adapter's do.
    void KillFromAnyThread() const {
        ::kill(pid_t(m_pid), SIGKILL);
        RemoveLinks();
    }
    bool WaitUntilGone() {
        return m_socat.state() == QProcess::NotRunning || m_socat.waitForFinished(kWaitMs);
    }
    qint64 Pid() const { return m_pid; }

    QString LinkEnd() const { return m_dir.filePath(QStringLiteral("a")); }
    QString PeerEnd() const { return m_dir.filePath(QStringLiteral("b")); }
    QString Missing() const { return m_dir.filePath(QStringLiteral("missing")); }

private:
    // A killed socat leaves its links pointing at pseudo-terminal numbers that the system hands
    // out again, to other programs: a link kept would name somebody else's terminal.
    void RemoveLinks() const {
        ::unlink(QFile::encodeName(LinkEnd()).constData());
        ::unlink(QFile::encodeName(PeerEnd()).constData());
    }

    QTemporaryDir m_dir;
    QProcess m_socat;
    qint64 m_pid = 0;
};
