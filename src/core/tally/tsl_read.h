#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QByteArray>
#include <QString>

#include "tally/tally.h"

// What one TSL packet says: the displays it addresses, in order, or why it cannot be read (then
// nothing of it is used: a packet cut short or garbled must not light or clear a lamp).
struct TslRead {
    std::vector<DisplayTally> displays;
    QString error;

    bool Ok() const { return error.isEmpty(); }
    static TslRead Refusal(const QString& why) { return {{}, why}; }
};

// A packet's bytes as the readers take them.
inline std::span<const std::uint8_t> PacketBytes(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}
