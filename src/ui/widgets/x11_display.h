#pragma once

#include <cstdint>
#include <vector>

class QWidget;

// The few things Qt leaves undone on an X11 display. Each does nothing on any other platform.

// Asks the window manager for a caption bar with no buttons and no system menu, through the
// decoration hints as well as the function hints (Qt sets only the latter, and several window
// managers draw buttons from the former). Call after the window has been shown.
void AskForCaptionOnly(QWidget& window);

// Sends the requests waiting for the display server now. Qt sends them when input arrives, so a
// change made from a timer alone (an opacity step) would otherwise wait for the next event.
void FlushDisplay();

// Asks the X server to send a held key's repeats as presses alone, without the release before
// each, on Qt's own connection. True when the server agreed; false elsewhere and on a server
// without the keyboard extension, where repeats still come as release/press pairs.
bool AskForDetectableAutoRepeat();

// The keycodes of the keys held down at this moment, as the X server knows them (the native scan
// codes of Qt's key events). Empty elsewhere.
std::vector<std::uint32_t> KeyCodesDownNow();
