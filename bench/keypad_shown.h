#pragma once

// Shows the keypad as the program does and waits for it to open its links, which it does after
// its first paint; false, and said on stderr, when they do not open within 10 s.
#include <cstdio>

#include <QSignalSpy>

#include "keypad/keypad_window.h"

inline bool ShowUntilLinksOpen(KeypadWindow& keypad) {
    QSignalSpy links_opened(&keypad, &KeypadWindow::LinksOpened);
    keypad.show();
    if (!links_opened.wait(10000)) {
        std::fprintf(stderr, "the keypad did not open its links\n");
        return false;
    }
    return true;
}
