#pragma once

#include <optional>
#include <stdexcept>

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "settings/inet_address.h"

// A command line split into positional words and "--name value" options, in the order given.
// Options may stand before or after the words; "--name=value" works as well, "-name" stands for
// "--name", and everything after "--" is a word.
struct SplitArguments {
    QStringList words;
    QList<QPair<QString, QString>> options;
};

// What the user typed wrong; the message is one line.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

// Splits the arguments with QCommandLineParser; every option named in value_options takes a
// value, and one named in flag_options none (it is listed with an empty value). Throws UsageError
// on an unknown option, a missing value, or a value given to a flag, naming the option as typed.
SplitArguments SplitCommandLine(const QStringList& arguments, const QStringList& value_options,
                                const QStringList& flag_options = {});

// The whole number in text if it lies in [low, high]; throws UsageError naming the option
// otherwise.
int ParseBoundedInteger(const QString& option, const QString& text, int low, int high);

// A strict dotted quad A.B.C.D, each part a decimal number 0..255 (a leading zero changes
// nothing); throws UsageError naming the option otherwise.
NetworkAddress ParseDottedQuad(const QString& option, const QString& text);

// Where a listening socket binds: "[ADDR:]PORT", ADDR a strict dotted quad (every local address
// when it is left out) and PORT 1..65535.
struct ListenAddress {
    QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
    quint16 port = 0;
};
// Throws UsageError naming the option when the text is not "[ADDR:]PORT".
ListenAddress ParseListenAddress(const QString& option, const QString& text);
