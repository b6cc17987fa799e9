#include "wire/traffic_log.h"

void TrafficLog::Add(const WireEvent& event) {
    if (m_events.size() == kCapacity) {
        m_events.pop_front();
    }
    m_events.push_back(event);
    ++m_end;
    emit Added();
}

void TrafficLog::Clear() {
    m_events.clear();
}
