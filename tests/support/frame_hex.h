#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>

// Bytes written as a protocol reference writes them ("FF 01 00 04 1F 00 24"), for comparing with
// what a link carried; spaces are ignored.
inline QByteArray Wire(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

inline QByteArrayList Wire(std::initializer_list<const char*> frames) {
    QByteArrayList bytes;
    for (const char* hex : frames) {
        bytes << Wire(hex);
    }
    return bytes;
}
