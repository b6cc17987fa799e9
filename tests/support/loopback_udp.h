#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>

#ifdef Q_OS_UNIX
#include <netinet/in.h>
#include <sys/socket.h>
#endif

// A UDP port that was free on loopback a moment ago; 0 when none could be had.
inline quint16 FreeUdpPort() {
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : quint16{0};
}

// A datagram of the test's own that no frame can be mistaken for.
inline const QByteArray kEndMarker = QByteArrayLiteral("end of test traffic");

// Sends kEndMarker to the address and port. Loopback hands a datagram to its socket before the
// send returns, in the order sent, so once the marker is there whatever the code under test sent
// there before it is there too: "nothing came" is seen without waiting a fixed time.
inline bool SendEndMarker(const QHostAddress& host, quint16 port) {
    QUdpSocket sender;
    return sender.writeDatagram(kEndMarker, host, port) == kEndMarker.size();
}

// Keeps every datagram that reaches one loopback address and port, each one whole.
class UdpListener {
public:
    // Refuses anything but a loopback address, so that no test can end up listening for (and
    // so expecting) traffic that leaves the machine.
    bool Bind(const QString& address, quint16 port) {
        const QHostAddress host(address);
        return host.isLoopback() && m_socket.bind(host, port, QAbstractSocket::DontShareAddress);
    }
    // Binds a loopback port of the system's choosing, so that nothing else can take it between
    // the choice and the bind (as it can after FreeUdpPort); the port, or 0 when none was had.
    quint16 BindFreePort() {
        return m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress)
                   ? m_socket.localPort()
                   : quint16{0};
    }
    const QList<QByteArray>& Received() {
        while (m_socket.hasPendingDatagrams()) {
            m_received << m_socket.receiveDatagram().data();
        }
        return m_received;
    }

private:
    QUdpSocket m_socket;
    QList<QByteArray> m_received;
};

#ifdef Q_OS_UNIX
// The descriptor of this process's UDP socket bound to the port, or -1. It lets a test see that
// a datagram waits in a socket without running the event loop that would read it.
inline int DatagramSocketBoundTo(quint16 port) {
    for (int fd = 0; fd < 1024; ++fd) {
        int type = 0;
        socklen_t type_size = sizeof type;
        sockaddr_in address{};
        socklen_t address_size = sizeof address;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_size) == 0 && type == SOCK_DGRAM &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_size) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port) {
            return fd;
        }
    }
    return -1;
}
#endif

// True inside the private network namespace the test command makes: loopback is the only
// interface, so a route added there cannot carry anything off this machine.
inline bool InPrivateNetwork() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return interfaces.size() == 1 &&
           interfaces.first().flags().testFlag(QNetworkInterface::IsLoopBack);
}

// A route that delivers datagrams for 255.255.255.255 on loopback, for as long as it lives, so
// that a socket allowed to broadcast really would deliver one. Only ever made in the private
// network namespace.
class BroadcastRouteOnLoopback {
public:
    BroadcastRouteOnLoopback() { m_ok = InPrivateNetwork() && Route(QStringLiteral("add")); }
    ~BroadcastRouteOnLoopback() {
        if (m_ok) {
            Route(QStringLiteral("del"));
        }
    }
    bool ok() const { return m_ok; }

private:
    static bool Route(const QString& verb) {
        const QString ip = QStandardPaths::findExecutable(
            QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        return !ip.isEmpty() &&
               QProcess::execute(
                   ip, {QStringLiteral("route"), verb, QStringLiteral("255.255.255.255/32"),
                        QStringLiteral("dev"), QStringLiteral("lo")}) == 0;
    }
    bool m_ok = false;
};

// An address of another host (such as the old fixed LAN endpoint) put on loopback for as long
// as it lives, so that a test can listen there and see that nothing arrives. Only ever made in
// the private network namespace, where no packet can leave the machine.
class HostAddressOnLoopback {
public:
    explicit HostAddressOnLoopback(const QString& address) : m_address(address + "/32") {
        m_ok = InPrivateNetwork() && Address(QStringLiteral("add"));
    }
    ~HostAddressOnLoopback() {
        if (m_ok) {
            Address(QStringLiteral("del"));
        }
    }
    bool ok() const { return m_ok; }

private:
    bool Address(const QString& verb) const {
        const QString ip = QStandardPaths::findExecutable(
            QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        return !ip.isEmpty() &&
               QProcess::execute(ip, {QStringLiteral("addr"), verb, m_address,
                                      QStringLiteral("dev"), QStringLiteral("lo")}) == 0;
    }
    QString m_address;
    bool m_ok = false;
};
