// Fuzzes talvero-cli decode with arbitrary words: it decodes or refuses with exit code 2, and
// never crashes.
#include <cstdint>
#include <cstdlib>

#include <QTextStream>

#include "cli.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments{QStringLiteral("decode")};
    arguments += text.split(QLatin1Char(' '));
    QString out_text;
    QString err_text;
    QTextStream out(&out_text);
    QTextStream err(&err_text);
    const int exit_code = RunCli(arguments, out, err);
    if (exit_code != 0 && exit_code != 2) {
        std::abort();
    }
    return 0;
}
