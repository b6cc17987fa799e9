#pragma once

#include <QStringList>
#include <QTextStream>

#include "cli.h"

// One run of the command-line tool in process: its exit code and what it printed.
struct CliRun {
    int exit_code = 0;
    QString out;
    QString err;
};

inline CliRun Run(const QStringList& arguments) {
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exit_code = RunCli(arguments, out, err);
    out.flush();
    err.flush();
    return run;
}
