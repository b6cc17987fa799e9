#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>

// What keeps a web page in the operator's browser from driving the cameras: a page can make the
// browser send requests here, with a name of the page's own pointed at this machine (DNS
// rebinding) and with the token in the URL if it ever learnt it; the browser always says which
// page sent it (Origin) and which name it used (Host).

// Whether a request's Host names this server: "localhost", the address the connection came in
// on (127.0.0.1 and [::1] for any loopback connection), or a name the operator listed; with a
// port, the server's. Case and a final dot do not matter.
bool HostAllowed(const QByteArray& host, const QHostAddress& local, quint16 port,
                 const QStringList& listed_names);

// Whether a request may come from its Origin: none (not sent by a browser), or one the operator
// listed ("http://panel.local:8080"), compared without regard to case.
bool OriginAllowed(const QByteArray& origin, const QStringList& listed_origins);
