// A documentation page's shell examples, run as a reader would run them: each block in one bash
// on the built programs, a transcript's commands printing what the page shows, every command
// ending well, background programs still running at the end.
#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "docs/doc_examples.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(DocBlock)

namespace {

// A block is a handful of short commands; this bounds one that hangs.
constexpr int kBlockLimitMs = 60000;

QString Environment(const char* name) {
    return qEnvironmentVariable(name);
}

QString PageName() {
    return QFileInfo(Environment("TALVERO_DOC_PAGE")).fileName();
}

std::vector<DocBlock> PageBlocks() {
    QFile page(Environment("TALVERO_DOC_PAGE"));
    if (!page.open(QIODevice::ReadOnly)) {
        return {};
    }
    return ReadDocBlocks(QString::fromUtf8(page.readAll()));
}

QString Quoted(const QString& text) {
    return QStringLiteral("`%1`").arg(text.section(QLatin1Char('\n'), 0, 0));
}

// The environment of a reader who has installed the programs: they are on PATH; settings, home
// and temporary files are a folder of the run's own.
QProcessEnvironment ReaderEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), Environment("TALVERO_PROGRAM_DIRS") +
                                                   QLatin1Char(':') + Environment("PATH"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    return environment;
}

// What went wrong with one command of a finished run; empty when nothing did.
QString CommandFault(const DocCommand& command, const MarkedRun::Command& ran) {
    const QString where = QStringLiteral("line %1 %2").arg(command.line).arg(Quoted(command.text));
    if (!ran.finished) {
        return QStringLiteral("%1 did not finish; it printed:\n%2").arg(where, ran.output);
    }
    if (ran.status != command.exit_status) {
        return QStringLiteral("%1 ended with %2, not %3; it printed:\n%4")
            .arg(where)
            .arg(ran.status)
            .arg(command.exit_status)
            .arg(ran.output);
    }
    if (!command.shows_output) {
        return {};
    }
    QStringList printed;
    for (const QString& line : ran.output.split(QLatin1Char('\n'))) {
        printed << ComparableLine(line);
    }
    while (!printed.isEmpty() && printed.last().isEmpty()) {
        printed.removeLast();
    }
    QStringList shown;
    for (const QString& line : command.output) {
        shown << ComparableLine(line);
    }
    if (printed == shown) {
        return {};
    }
    return QStringLiteral("%1 printed:\n%2\nwhere the page shows:\n%3")
        .arg(where, printed.join(QLatin1Char('\n')), shown.join(QLatin1Char('\n')));
}

}  // namespace

class TestDocExamples : public QObject {
    Q_OBJECT

private slots:
    // A page whose blocks are all left out checks nothing; one left out says why.
    void page_has_examples_that_run() {
        const std::vector<DocBlock> blocks = PageBlocks();
        QVERIFY2(!blocks.empty(), qPrintable(PageName() + QStringLiteral(" has no shell block")));
        bool any_runs = false;
        for (const DocBlock& block : blocks) {
            any_runs = any_runs || (block.not_run.isEmpty() && !block.commands.empty());
        }
        QVERIFY2(any_runs, "no block of the page runs");
    }

    void block_runs_as_shown_data() {
        QTest::addColumn<DocBlock>("block");
        for (const DocBlock& block : PageBlocks()) {
            if (block.not_run.isEmpty() && !block.commands.empty()) {
                QTest::addRow("%s:%d", qPrintable(PageName()), block.line) << block;
            }
        }
    }
    void block_runs_as_shown() {
        QFETCH(DocBlock, block);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config")));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("run")));
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner);
        QFile script(home.filePath(QStringLiteral("block.sh")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(BlockScript(block).toUtf8());
        script.close();

        QProcess shell;
        shell.setProcessEnvironment(ReaderEnvironment(home));
        shell.setWorkingDirectory(Environment("TALVERO_SOURCE_DIR"));
        shell.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_UNIX
        // A group of its own, so that whatever the block leaves behind is ended with it.
        shell.setChildProcessModifier([] { ::setsid(); });
#endif
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("--noprofile"), QStringLiteral("--norc"), script.fileName()});
        QVERIFY(shell.waitForStarted());
        const qint64 group = shell.processId();
        const bool finished = shell.waitForFinished(kBlockLimitMs);
#ifdef Q_OS_UNIX
        ::kill(-static_cast<pid_t>(group), SIGKILL);
#endif
        if (!finished) {
            shell.kill();
            shell.waitForFinished();
        }
        const MarkedRun run = ReadMarkedRun(shell.readAll(), block.commands.size());

        QStringList faults;
        for (std::size_t i = 0; i < block.commands.size(); ++i) {
            if (!block.commands[i].background) {
                if (QString fault = CommandFault(block.commands[i], run.commands[i]);
                    !fault.isEmpty()) {
                    faults << fault;
                }
            }
        }
        for (const QString& ended : run.ended_early) {
            faults << QStringLiteral("a background program ended before its block: ") + ended;
        }
        if (!finished) {
            faults << QStringLiteral("the block was still running after %1 s")
                          .arg(kBlockLimitMs / 1000);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n\n"))));
    }
};

QTEST_GUILESS_MAIN(TestDocExamples)
#include "test_doc_examples.moc"
