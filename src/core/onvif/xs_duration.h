#pragma once

#include <optional>

#include <QString>

// xs:duration as ONVIF uses it for time-outs: "PT1S", "PT0.5S", "PT1M30S", "P0DT0H0M5S".
// The seconds it stands for; nothing for text that is no duration, or one of months or years
// (whose length in seconds is not fixed).
std::optional<double> ParseDuration(const QString& text);
// Whole seconds as a duration, "PT1S": fractions break some cameras.
QString WholeSecondsDuration(int seconds);
