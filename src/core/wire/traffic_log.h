#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include <QObject>

#include "wire/wire_event.h"

// The last frames and notes seen on the wire, kept from the start whether or not the monitor
// window is open, so that it shows what happened before it was opened. Adding is a copy into a
// deque: the keypad never waits for the window, which reads at its own pace. Added() tells the
// window that there is something to read, so that it needs no timer while nothing comes.
class TrafficLog final : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kCapacity = 10000;

    void Add(const WireEvent& event);
    void Clear();

    // Every event ever added has a number, counting from 0; the log holds those from
    // FirstNumber() to EndNumber() - 1.
    std::uint64_t FirstNumber() const { return m_end - m_events.size(); }
    std::uint64_t EndNumber() const { return m_end; }
    // number must lie between FirstNumber() and EndNumber() - 1.
    const WireEvent& At(std::uint64_t number) const {
        return m_events[static_cast<std::size_t>(number - FirstNumber())];
    }

signals:
    void Added();

private:
    std::deque<WireEvent> m_events;
    std::uint64_t m_end = 0;
};
