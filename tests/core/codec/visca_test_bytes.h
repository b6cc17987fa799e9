#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "wire/frame_description.h"

// Bytes written as the manuals write them ("81 01 06 05 FF"), and back.
inline std::vector<std::uint8_t> Bytes(const QString& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return {bytes.begin(), bytes.end()};
}

inline QStringList HexList(const std::vector<std::vector<std::uint8_t>>& messages) {
    QStringList hex;
    for (const std::vector<std::uint8_t>& message : messages) {
        hex << FrameToHex(message);
    }
    return hex;
}
