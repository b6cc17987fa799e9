#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <QString>

#include "settings/settings.h"

// How a stored value is kept: dotted address text, a whole number, or a device-address list.
enum class StoredKind { Address, Number, List };

// One of the values the store keeps: its name, its default, the marker that reads as "missing",
// and the record field it fills. Address and list values use the text pair, numbers the number
// pair.
struct StoredValue {
    const char* name;
    StoredKind kind;
    const char* default_text;     // Address, List
    std::int32_t default_number;  // Number
    std::int32_t missing_number;  // Number: a stored number equal to it counts as missing
    QString (*text)(const Settings&);
    void (*set_text)(Settings&, const QString&);
    std::int32_t (*number)(const Settings&);
    void (*set_number)(Settings&, std::int32_t);
    // The keypad window writes it (its opacity and position); the configuration's Save does not.
    bool window_value = false;
    // Number: a stored number outside this range cannot be used and reads as unreadable.
    std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t highest = std::numeric_limits<std::int32_t>::max();

    // The default as the store writes it.
    QString DefaultText() const;
    // The record's value as the store writes it.
    QString TextOf(const Settings& settings) const;
};

// Names of stored values that are also written on their own: the keypad window's opacity and
// position.
inline constexpr const char* kHueName = "Hue";
inline constexpr const char* kLeftName = "Left";
inline constexpr const char* kTopName = "Top";

// Optional values kept beside the table: absent means none (an empty device, a base of 0).
inline constexpr const char* kComDeviceName = "ComDevice";
inline constexpr const char* kAddressBaseName = "PelcoPAddressBase";

// The 26 stored values, in the order the store reads them.
const std::vector<StoredValue>& StoredValues();

// A list value reads as missing when it holds exactly this text; an address value when empty.
inline constexpr const char* kMissingList = "m";
