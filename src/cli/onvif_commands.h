#pragma once

#include <QStringList>
#include <QTextStream>

// talvero-cli's ONVIF commands: send and query with --onvif URL instead of a line, and
// discover. Each returns 0, or 1 after printing why the camera did not do it.

// Whether the arguments name an ONVIF camera (--onvif).
bool NamesOnvif(const QStringList& arguments);
int RunOnvifSend(const QStringList& arguments, QTextStream& out, QTextStream& err);
int RunOnvifQuery(const QStringList& arguments, QTextStream& out, QTextStream& err);
int RunDiscover(const QStringList& arguments, QTextStream& out, QTextStream& err);
