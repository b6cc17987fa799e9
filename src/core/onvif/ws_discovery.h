#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// WS-Discovery (2005/04) as ONVIF cameras speak it: a Probe for network video transmitters sent
// to 239.255.255.250:3702, and the ProbeMatches a camera sends back to the prober.
namespace ws_discovery {

inline constexpr const char* kMulticastGroup = "239.255.255.250";
inline constexpr quint16 kPort = 3702;

// One camera that answered: its endpoint (urn:uuid:…), its service addresses, and the name and
// hardware its scopes give.
struct ProbeMatch {
    QString endpoint;
    std::vector<QUrl> xaddrs;
    QStringList scopes;
    QString name;
    QString hardware;
};

// A Probe with the message id ("urn:uuid:…").
QByteArray Probe(const QString& message_id);
// The matches of a ProbeMatches message answering the message id (or naming none); nothing for
// anything else (another prober's answer, not XML, not a ProbeMatches).
std::vector<ProbeMatch> ProbeMatchesIn(const QByteArray& datagram, const QString& message_id);

// For a camera: the message id of a Probe that asks for network video transmitters (or for any
// type); nothing for other messages.
std::optional<QString> ProbeAsked(const QByteArray& datagram);
// The ProbeMatches answering that probe for one camera.
QByteArray ProbeMatches(const QString& relates_to, const ProbeMatch& camera);

QString NewMessageId();

}  // namespace ws_discovery
