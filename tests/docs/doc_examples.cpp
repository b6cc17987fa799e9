#include "docs/doc_examples.h"

#include <QRegularExpression>

namespace {

const QRegularExpression kNotRunHere(QStringLiteral(R"(^<!--\s*not run:\s*(.*?)\s*-->$)"));
const QRegularExpression kNotRunBelow(QStringLiteral(R"(^<!--\s*not run below:\s*(.*?)\s*-->$)"));
const QRegularExpression kRunBelow(QStringLiteral(R"(^<!--\s*run below\s*-->$)"));
const QRegularExpression kShellFence(QStringLiteral(R"(^```(sh|bash)\s*$)"));
// A comment at the end of a command: a "#" after a blank.
const QRegularExpression kTrailingComment(QStringLiteral(R"(\s+#.*$)"));
const QRegularExpression kExitComment(QStringLiteral(R"(#.*\bexits?\s+(\d+)\s*$)"));

const QLatin1String kPrompt("$ ");

// The shell's side of a run: background programs are waited for until they have printed
// something or listen on a socket (so that the next command finds them ready), at most 5 s, and
// at the end each must still run; then they are ended.
constexpr char kPrelude[] = R"(exec 2>&1
__logs=$(mktemp -d)
__bg=()
__alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}
__listening() {
    local fd link inode
    for fd in /proc/"$1"/fd/*; do
        link=$(readlink "$fd" 2>/dev/null) || continue
        case $link in socket:\[*\]) ;; *) continue ;; esac
        inode=${link#socket:[}
        inode=${inode%]}
        awk -v inode="$inode" '$10 == inode && ($4 == "0A" || FILENAME ~ /udp/) { found = 1 }
            END { exit !found }' /proc/net/tcp /proc/net/tcp6 /proc/net/udp /proc/net/udp6 \
            2>/dev/null && return 0
    done
    return 1
}
__started() {
    __bg+=("$1:$2")
    local i
    for ((i = 0; i < 100; i++)); do
        [ -s "$__logs/$1" ] && return
        __alive "$2" || return
        __listening "$2" && return
        sleep 0.05
    done
}
__finish() {
    local entry
    for entry in "${__bg[@]}"; do
        if ! __alive "${entry#*:}"; then
            printf '\036D %s\n' "${entry%%:*}"
            cat "$__logs/${entry%%:*}"
        fi
    done
    for entry in "${__bg[@]}"; do kill "${entry#*:}" 2>/dev/null; done
    wait
    rm -rf "$__logs"
}
)";

QString WithoutTrailingComment(const QString& text) {
    QString command = text;
    command.remove(kTrailingComment);
    return command.trimmed();
}

DocCommand NewCommand(int line, const QString& text, bool shows_output) {
    DocCommand command;
    command.line = line;
    command.text = text;
    command.shows_output = shows_output;
    return command;
}

// Sets what a command's text says about it once all its lines are in.
void Complete(DocCommand& command) {
    const QString bare = WithoutTrailingComment(command.text);
    command.background = bare.endsWith(QLatin1Char('&')) && !bare.endsWith(QLatin1String("&&"));
    if (const QRegularExpressionMatch exit = kExitComment.match(command.text); exit.hasMatch()) {
        command.exit_status = exit.captured(1).toInt();
    }
}

// The commands of a block's lines: "$ " lines and what follows each in a transcript, every line
// in a plain block; a line ending in "\" goes on on the next.
std::vector<DocCommand> ReadCommands(const QStringList& lines, int first_line) {
    bool transcript = false;
    for (const QString& line : lines) {
        transcript = transcript || line.startsWith(kPrompt);
    }
    std::vector<DocCommand> commands;
    bool continued = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (continued) {
            commands.back().text += QLatin1Char('\n') + line;
        } else if (transcript && line.startsWith(kPrompt)) {
            commands.push_back(NewCommand(first_line + i, line.mid(kPrompt.size()), true));
        } else if (transcript && !commands.empty()) {
            commands.back().output << line;
        } else if (!transcript && !line.trimmed().isEmpty() && !line.trimmed().startsWith('#')) {
            commands.push_back(NewCommand(first_line + i, line, false));
        }
        continued = !commands.empty() && commands.back().text.endsWith(QLatin1Char('\\'));
    }
    for (DocCommand& command : commands) {
        while (!command.output.isEmpty() && command.output.last().trimmed().isEmpty()) {
            command.output.removeLast();
        }
        Complete(command);
    }
    return commands;
}

}  // namespace

std::vector<DocBlock> ReadDocBlocks(const QString& markdown) {
    const QStringList lines = markdown.split(QLatin1Char('\n'));
    std::vector<DocBlock> blocks;
    QString not_run_below;
    QString last_text_line;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (const QRegularExpressionMatch below = kNotRunBelow.match(line); below.hasMatch()) {
            not_run_below = below.captured(1);
        } else if (kRunBelow.match(line).hasMatch()) {
            not_run_below.clear();
        }
        if (!line.startsWith(QLatin1String("```"))) {
            if (!line.isEmpty()) {
                last_text_line = line;
            }
            continue;
        }
        int end = i + 1;
        while (end < lines.size() && lines[end].trimmed() != QLatin1String("```")) {
            ++end;
        }
        if (kShellFence.match(line).hasMatch()) {
            DocBlock block;
            block.line = i + 1;
            const QRegularExpressionMatch here = kNotRunHere.match(last_text_line);
            block.not_run = here.hasMatch() ? here.captured(1) : not_run_below;
            block.commands = ReadCommands(lines.mid(i + 1, end - i - 1), i + 2);
            blocks.push_back(block);
        }
        last_text_line.clear();
        i = end;
    }
    return blocks;
}

QString BlockScript(const DocBlock& block) {
    QString script = QLatin1String(kPrelude);
    for (std::size_t i = 0; i < block.commands.size(); ++i) {
        const DocCommand& command = block.commands[i];
        if (command.background) {
            QString bare = WithoutTrailingComment(command.text);
            bare.chop(1);
            script += QStringLiteral("%1 >\"$__logs/%2\" 2>&1 &\n__started %2 $!\n")
                          .arg(bare.trimmed())
                          .arg(i);
            continue;
        }
        script += QStringLiteral("printf '\\036S %1\\n'\n%2\nprintf '\\036E %1 %d\\n' \"$?\"\n")
                      .arg(i)
                      .arg(command.text);
    }
    return script + QStringLiteral("__finish\n");
}

MarkedRun ReadMarkedRun(const QByteArray& printed, std::size_t command_count) {
    MarkedRun run;
    run.commands.resize(command_count);
    const QStringList pieces = QString::fromUtf8(printed).split(QChar(0x1e));
    // The text after each marker: "S i\n" output, "E i status\n", "D i\n" a background log.
    for (const QString& piece : pieces.mid(1)) {
        const qsizetype end_of_marker = piece.indexOf(QLatin1Char('\n'));
        const QStringList marker = piece.left(end_of_marker).split(QLatin1Char(' '));
        const QString after = end_of_marker < 0 ? QString() : piece.mid(end_of_marker + 1);
        const std::size_t index = marker.value(1).toUInt();
        if (marker.value(0) == QLatin1String("D")) {
            run.ended_early << QStringLiteral("command %1 printed: %2").arg(index).arg(after);
        } else if (index < command_count && marker.value(0) == QLatin1String("S")) {
            run.commands[index].output = after;
        } else if (index < command_count && marker.value(0) == QLatin1String("E")) {
            run.commands[index].finished = true;
            run.commands[index].status = marker.value(2).toInt();
        }
    }
    return run;
}

QString ComparableLine(QString line) {
    static const QRegularExpression time_of_day(QStringLiteral(R"(\b\d\d:\d\d:\d\d\.\d\d\d\b)"));
    static const QRegularExpression pseudo_terminal(QStringLiteral(R"(/dev/pts/\d+)"));
    line.replace(time_of_day, QStringLiteral("HH:MM:SS.mmm"));
    line.replace(pseudo_terminal, QStringLiteral("/dev/pts/N"));
    while (line.endsWith(QLatin1Char(' '))) {
        line.chop(1);
    }
    return line;
}
