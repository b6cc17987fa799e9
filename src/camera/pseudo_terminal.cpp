/*
 * On Unix, makes a raw pseudo-terminal pair, keeps both ends open for the object's life and can
 * name the device end with a symbolic link; on other systems it just records an error. The
 * constructor returns early on failure, and the members filled by then tell the destructor what to
 * undo: first the link, then the two descriptors.
 */
#include "pseudo_terminal.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PseudoTerminal::PseudoTerminal(const QString& link) {
    m_controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_controller < 0 || ::grantpt(m_controller) != 0 || ::unlockpt(m_controller) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_device = QString::fromLocal8Bit(::ptsname(m_controller));
    // Bytes pass as they are, both ways: no echo, no line editing, no character translation.
    termios mode{};
    if (::tcgetattr(m_controller, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(m_controller, TCSANOW, &mode);
    }
    m_device_fd = ::open(QFile::encodeName(m_device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_device_fd >= 0 && ::tcgetattr(m_device_fd, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(m_device_fd, TCSANOW, &mode);
    }
    if (link.isEmpty()) {
        return;
    }
    const QFileInfo existing(link);
    // Asked before exists(), which follows links: a link whose target is gone would count as
    // absent, and making the new link would then fail.
    if (existing.isSymLink()) {
        QFile::remove(link);
    } else if (existing.exists()) {
        m_error = QStringLiteral("%1 exists and is not a link").arg(link);
        return;
    }
    if (!QFile::link(m_device, link)) {
        m_error = QStringLiteral("cannot make the link %1").arg(link);
        return;
    }
    // Set only once the link is made, so the destructor never removes a path that was there
    // before.
    m_link = link;
}

PseudoTerminal::~PseudoTerminal() {
    if (!m_link.isEmpty()) {
        QFile::remove(m_link);
    }
    if (m_device_fd >= 0) {
        ::close(m_device_fd);
    }
    if (m_controller >= 0) {
        ::close(m_controller);
    }
}

#else

PseudoTerminal::PseudoTerminal(const QString&) {
    m_error = QStringLiteral("pseudo-terminals are not available on this system");
}

PseudoTerminal::~PseudoTerminal() = default;

#endif
