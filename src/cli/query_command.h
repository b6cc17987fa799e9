#pragma once

#include <QStringList>
#include <QTextStream>

// talvero-cli query: asks a camera where it points and prints "pan P tilt T zoom Z". Returns 0,
// or 1 after a link error or when nothing answered within the time-out.
int RunQuery(const QStringList& arguments, QTextStream& out, QTextStream& err);
