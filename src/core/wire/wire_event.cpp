#include "wire/wire_event.h"

#include <algorithm>
#include <utility>

WireTap::WatchId WireTap::Watch(Watcher watcher) {
    SweepUnwatched();
    const WatchId id{m_next_id++};
    m_watchers.push_back({id, std::move(watcher)});
    return id;
}

void WireTap::Unwatch(WatchId id) {
    for (Entry& entry : m_watchers) {
        if (entry.id == id) {
            entry.unwatched = true;
        }
    }
    SweepUnwatched();
}

void WireTap::Report(const WireEvent& event) const {
    ++m_reporting;
    // By index, and only those there when the event came: a watcher may add another meanwhile.
    const std::size_t count = m_watchers.size();
    for (std::size_t index = 0; index < count; ++index) {
        const Entry& entry = m_watchers[index];
        if (!entry.unwatched) {
            entry.watcher(event);
        }
    }
    --m_reporting;
}

void WireTap::SweepUnwatched() {
    if (m_reporting == 0) {
        std::erase_if(m_watchers, [](const Entry& entry) { return entry.unwatched; });
    }
}

QString SerialLinkName(const QString& device) {
    return QStringLiteral("serial ") + device;
}

QString UdpLinkName(const QString& host, quint16 port) {
    return QStringLiteral("udp %1:%2").arg(host).arg(port);
}

QString TcpLinkName(const QString& host, quint16 port) {
    return QStringLiteral("tcp %1:%2").arg(host).arg(port);
}

QString HttpLinkName(const QString& scheme, const QString& host, quint16 port) {
    return port == 0 ? QStringLiteral("%1 %2").arg(scheme, host)
                     : QStringLiteral("%1 %2:%3").arg(scheme, host).arg(port);
}

QString WireExchange::Summary() const {
    const double ms = static_cast<double>(took.count()) / 1000.0;
    return QStringLiteral("%1 → %2 %3 ms").arg(request, outcome).arg(ms, 0, 'f', 1);
}
