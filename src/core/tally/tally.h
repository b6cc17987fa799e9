#pragma once

#include <optional>

#include <QString>

// What a switcher says of a camera: on air (program), cued next (preview), or neither. Program
// outranks preview: a camera on both is on air.
enum class Tally { None, Preview, Program };

// "program", "preview" or "none", as the settings, the remote API and the wire log write it.
const char* TallyName(Tally tally);
// The tally a name gives; nothing for a text that names none.
std::optional<Tally> TallyFromName(const QString& name);

// One display's tally as a TSL sender addressed it: the display's index (the switcher's source
// number, as the camera row's "tally N" names it) and what its lamps say. A broadcast is for
// every display.
struct DisplayTally {
    int index = 0;
    bool broadcast = false;
    Tally tally = Tally::None;
    // The display's text (the source's name on the multiviewer), trimmed.
    QString text;

    bool operator==(const DisplayTally&) const = default;
};
