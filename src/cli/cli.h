#pragma once

#include <QStringList>
#include <QTextStream>

// Runs talvero-cli with its arguments (without the program name). Returns the exit code:
// 0 done, 2 bad arguments.
int RunCli(const QStringList& arguments, QTextStream& out, QTextStream& err);
