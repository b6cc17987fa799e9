#pragma once

#include <QString>

// A pseudo-terminal pair that a program can open by a path of its choosing, as it would open a
// serial adapter. The pair lives as long as this object: it keeps its own side open (reads on
// a side nobody holds would fail at once, again and again), and the link it made is removed when
// it goes, since pty numbers are reused.
class PseudoTerminal {
public:
    // Makes the pair; when link is given, a symbolic link at that path names the device side
    // (a stale link left by an earlier run is replaced).
    explicit PseudoTerminal(const QString& link = {});
    ~PseudoTerminal();

    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Empty on success, else why the pair could not be made.
    const QString& Error() const { return m_error; }
    // The device a program opens, such as /dev/pts/3.
    const QString& DevicePath() const { return m_device; }
    // The side this program reads and writes.
    int ControllerFd() const { return m_controller; }

private:
    int m_controller = -1;
    int m_device_fd = -1;
    QString m_device;
    QString m_link;
    QString m_error;
};
