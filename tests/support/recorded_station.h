#pragma once

#include "station.h"
#include "support/recording_links.h"

// A station whose messages and pauses are recorded in logs of their own, never shown or slept.
struct RecordedStation {
    EventLog messages_log;
    EventLog pause_log;
    RecordingMessages messages{messages_log};
    RecordingPause pause{pause_log};
    Station station{messages, pause};
};

// The default settings with the serial link alone on, on the device given.
inline void UseSerialAlone(Station& station, const QString& device) {
    station.settings = DefaultSettings();
    station.settings.FlagCom = 1;
    station.settings.FlagLan = 0;
    station.settings.ComDevice = device;
    station.ApplySavedSettings();
}
