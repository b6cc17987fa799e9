#pragma once

#include <QStringList>
#include <QTextStream>

// talvero-cli send: sends a command's frames over a real link exactly as the keypad would.
// Returns 0, or 1 after printing the link's error.
int RunSend(const QStringList& arguments, QTextStream& out, QTextStream& err);

// talvero-cli monitor: prints each frame received on a link until a count or a time-out.
// Returns 0, or 1 after a link error or when the time ran out before the count was reached.
int RunMonitor(const QStringList& arguments, QTextStream& out, QTextStream& err);
