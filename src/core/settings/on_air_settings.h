#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QString>

#include "settings/settings_store.h"

// How the keypad hears the switcher's tally and guards the camera on air, kept in the store's
// "Tally" group: Protocol (off, tsl5-udp, tsl5-tcp or tsl3-udp), Port (1-65535), Guard (off, warn
// or block) and FollowPreview (true or false).
struct TallySettings {
    enum class Protocol { Off, Tsl5Udp, Tsl5Tcp, Tsl3Udp };
    enum class Guard { Off, Warn, Block };
    Protocol protocol = Protocol::Off;
    std::uint16_t port = 8900;
    Guard guard = Guard::Warn;
    bool follow_preview = false;

    bool operator==(const TallySettings&) const = default;
};

// How moves look on air, kept in the store's "Speeds" group: Ramp (0-1000 ms: pan and tilt
// start and stop over that time; 0 at once), HardStop (true: a release stops at once, the ramp
// only starts moves), ZoomSpeed and FocusSpeed (1-100 of the lens's top speed; 0: zoom at the
// keypad's speed and focus at the camera's standard speed).
struct SpeedSettings {
    static constexpr int kLongestRampMs = 1000;
    int ramp_ms = 0;
    bool hard_stop = false;
    int zoom_speed = 0;
    int focus_speed = 0;

    bool operator==(const SpeedSettings&) const = default;
};

// The group's values from the texts the store keeps (SettingsStore::ReadTexts): a missing value
// takes its default quietly; one that cannot be read takes its default and is added to reset,
// named "Tally/<name>" or "Speeds/<name>".
TallySettings ReadTallySettings(const std::map<QString, QString>& texts,
                                std::vector<ResetValue>& reset);
SpeedSettings ReadSpeedSettings(const std::map<QString, QString>& texts,
                                std::vector<ResetValue>& reset);
// The texts to keep (SettingsStore::WriteTexts).
std::map<QString, QString> TallySettingsTexts(const TallySettings& settings);
std::map<QString, QString> SpeedSettingsTexts(const SpeedSettings& settings);

inline const QString kTallyGroup = QStringLiteral("Tally");
inline const QString kSpeedsGroup = QStringLiteral("Speeds");
