#pragma once

#include <QStringList>
#include <QTextStream>

// The usage lines of "talvero-cli desk".
extern const char* const kDeskUsage;

// talvero-cli desk: a desk of a site from the shell, each command an intent to the site
// (desk_link.h). Exit 0 when the site did it, 1 when it refused (the reason is printed) or
// could not be reached, 2 on bad arguments (thrown as UsageError).
int RunDesk(const QStringList& arguments, QTextStream& out, QTextStream& err);
