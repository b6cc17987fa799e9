#pragma once

#include <map>

#include <QByteArray>
#include <QString>

// The values of one group of an INI file as the operator typed them, by "group/key". QSettings
// reads a value's double quotes as its own quoting: a row typed as `name "Pulpit left" poll off`
// would come back as `name Pulpit leftpoll off`, and a comma would split it into a list. Here a
// value keeps the double quotes typed into it, and loses only what QSettings itself adds when it
// writes: the backslash escapes (`\"`, `\\`, `\t`, `\x41`) and the quotes around a whole value.
// A `;` outside quotes starts a comment, as QSettings has it.
std::map<QString, QString> TypedValues(const QByteArray& ini, const QString& group);
