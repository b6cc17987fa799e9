#pragma once

#include <array>
#include <cstdint>
#include <map>

#include <QString>

#include "settings/camera_row.h"
#include "settings/inet_address.h"

inline constexpr int kEndpointCount = 8;

// Everything the operator configures, each value in the one form it is stored in (addresses in
// network byte order, the port and the rate as numbers); the configuration dialog keeps its
// controls' own forms to itself. Index 0 of the arrays is "IPAddress"/"StringNum", index 7 is
// "IPAddress8"/"StringNum8".
struct Settings {
    NetworkAddress IPMask = 0;
    std::int32_t IPPort = 0;  // the UDP port is its low 16 bits
    std::array<NetworkAddress, kEndpointCount> IPAddress{};
    std::array<QString, kEndpointCount> StringNum{};  // device-address lists such as "3,5,7-10"
    std::int32_t BaudRate = 0;
    std::int32_t Protocol = 0;  // 0 = "Pelco D", 1 = "Pelco P"; any other index sends Pelco D
    std::int32_t ComPort = 0;   // 1 opens the first serial port
    std::int32_t FlagCom = 0;
    std::int32_t FlagLan = 0;
    std::uint8_t Hue = 0;  // opacity 0 (transparent) .. 255 (opaque)
    std::int32_t Left = 0;
    std::int32_t Top = 0;

    // Optional serial device path (such as /dev/ttyUSB0) that replaces the numbered port when
    // set. Not one of the checked values: a store without it loads normally.
    QString ComDevice;
    // The Pelco-P wire address of camera 1 (0..255): most equipment counts from 0, some sites
    // from 1. Optional like ComDevice: stored only when not 0.
    std::int32_t PelcoPAddressBase = 0;
    // Cameras reached their own way, by camera number (the "Cameras" group); every other camera
    // is reached as the values above say.
    std::map<int, CameraRow> CameraRows;

    bool operator==(const Settings&) const = default;
};

// The serial link carries every frame only when it is enabled and the network is not; in every
// other case the network link does, and frames heard on the serial line are relayed to it.
inline bool SerialIsTheOnlyLink(const Settings& settings) {
    return settings.FlagCom != 0 && settings.FlagLan == 0;
}

// The rates the configuration offers, by BaudIndex.
inline constexpr std::array<std::int32_t, 4> kBaudRates{2400, 4800, 9600, 57600};

// A rate's place in kBaudRates, and 0 for any rate not listed.
std::int32_t BaudIndexOf(std::int32_t baud_rate);

// The record as a first start leaves it.
Settings DefaultSettings();

struct StoredValue;
// Puts one stored value's default into the record (the working copies are not derived).
void SetToDefault(Settings& settings, const StoredValue& value);
