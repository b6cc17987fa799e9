#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// One command of a documentation example, as a reader would type it.
struct DocCommand {
    int line = 0;
    QString text;
    // It ends with "&": it runs beside the commands after it and must still run at the end.
    bool background = false;
    // A transcript ("$ command" lines) shows what the command prints; a plain block does not.
    bool shows_output = false;
    QStringList output;
    // A trailing "# exit N" (or "# exits N") says the command ends with N; 0 otherwise.
    int exit_status = 0;
};

// One ```sh block of a page.
struct DocBlock {
    int line = 0;
    // Why the block is not run ("<!-- not run: REASON -->" just before it, or
    // "<!-- not run below: REASON -->" anywhere above it); empty for a block that runs.
    QString not_run;
    std::vector<DocCommand> commands;
};

// Every shell block of a Markdown page, in page order.
std::vector<DocBlock> ReadDocBlocks(const QString& markdown);

// The bash script that runs a block's commands one after another in one shell, with markers
// around each command's output (see ReadMarkedRun) and its background programs checked and ended
// at the end.
QString BlockScript(const DocBlock& block);

// What a block's run printed, cut at the markers BlockScript writes.
struct MarkedRun {
    struct Command {
        bool finished = false;
        int status = 0;
        QString output;
    };
    std::vector<Command> commands;
    // Background commands that had ended before the block did, with what they printed.
    QStringList ended_early;
};
MarkedRun ReadMarkedRun(const QByteArray& printed, std::size_t command_count);

// A printed line as it compares with a page: times of day and pseudo-terminal numbers, which
// change with every run, read as the page writes them.
QString ComparableLine(QString line);
