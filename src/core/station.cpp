#include "station.h"

#include <utility>

#include "links/open_links.h"

Station::Station(OperatorMessages& messages, Pause& pause) : messages(messages), pause(pause) {}

void Station::OpenLinks() {
    ::OpenLinks(settings, serial, network, pause, messages);
}

void Station::PointAtCurrentAddress() {
    router.PointAt(keypad.current_address);
}

void Station::AttachWindow(std::function<void()> refresh_window) {
    m_refresh_window = std::move(refresh_window);
    serial.SetHandOver(&m_incoming);
    network.SetHandOver(&m_incoming);
}

void Station::DetachWindow() {
    serial.SetHandOver(nullptr);
    network.SetHandOver(nullptr);
    m_refresh_window = nullptr;
}
