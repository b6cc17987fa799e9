#include "command_line.h"

#include <QCommandLineParser>
#include <QHash>

namespace {

const QLatin1String kLongPrefix("--");

// The option's name as the parser knows it: without its dashes.
QString BareName(const QString& option) {
    return option.mid(kLongPrefix.size());
}

// The argument as the user typed its option's name: "--fast" for "--fast=1", "-x" for "-x".
QString TypedName(const QString& argument) {
    return argument.left(argument.indexOf(QLatin1Char('=')));
}

// Why the parser refused the arguments, in this program's words, each naming the option as
// typed: the first unknown option, a value given to a flag, or a value missing at the end.
UsageError RefusalOf(const QCommandLineParser& parser, const QStringList& arguments,
                     const QStringList& flag_options) {
    const QStringList unknown = parser.unknownOptionNames();
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        const QString typed = TypedName(argument);
        QString bare = typed;
        while (bare.startsWith(QLatin1Char('-'))) {
            bare.remove(0, 1);
        }
        if (unknown.contains(bare)) {
            return UsageError(QStringLiteral("unknown option %1").arg(typed));
        }
        if (flag_options.contains(kLongPrefix + bare) && typed != argument) {
            return UsageError(QStringLiteral("%1 takes no value").arg(typed));
        }
    }
    return UsageError(QStringLiteral("%1 needs a value").arg(TypedName(arguments.last())));
}

}  // namespace

SplitArguments SplitCommandLine(const QStringList& arguments, const QStringList& value_options,
                                const QStringList& flag_options) {
    QCommandLineParser parser;
    // "-name" is an option of that name, not a run of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QString& option : value_options) {
        parser.addOption(QCommandLineOption(BareName(option), QString(), QStringLiteral("value")));
    }
    for (const QString& option : flag_options) {
        parser.addOption(QCommandLineOption(BareName(option)));
    }
    // The parser takes the first argument for the program's name.
    if (!parser.parse(QStringList{QString()} + arguments)) {
        throw RefusalOf(parser, arguments, flag_options);
    }
    SplitArguments split;
    split.words = parser.positionalArguments();
    // The parser keeps each option's values apart; they are put back in the order given.
    QHash<QString, qsizetype> taken;
    for (const QString& name : parser.optionNames()) {
        const QString option = kLongPrefix + name;
        if (flag_options.contains(option)) {
            split.options.append({option, QString()});
        } else {
            split.options.append({option, parser.values(name).value(taken[name]++)});
        }
    }
    return split;
}

int ParseBoundedInteger(const QString& option, const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high) {
        throw UsageError(QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                             .arg(option)
                             .arg(low)
                             .arg(high)
                             .arg(text));
    }
    return value;
}

NetworkAddress ParseDottedQuad(const QString& option, const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    bool valid = parts.size() == 4;
    HostAddress host = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        valid = valid && ok && !part.isEmpty() && part.size() <= 3 && part.front().isDigit() &&
                value <= 255;
        // Each part is the decimal number it looks like, "010" included: the settings' octal and
        // hex forms are not read here.
        host = (host << 8) | static_cast<HostAddress>(value & 0xFF);
    }
    if (!valid) {
        throw UsageError(
            QStringLiteral("%1 takes an IPv4 address A.B.C.D, not \"%2\"").arg(option, text));
    }
    return SwapAddressBytes(host);
}

ListenAddress ParseListenAddress(const QString& option, const QString& text) {
    ListenAddress listen;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        listen.address = QHostAddress(ToHostOrder(ParseDottedQuad(option, text.left(colon))));
    }
    listen.port = static_cast<quint16>(ParseBoundedInteger(option, text.mid(colon + 1), 1, 65535));
    return listen;
}
