// Pipes, devices, folders and stale locks at the settings path: no run of the store waits on them.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "faults/saved_records.h"
#include "settings/settings_store.h"

namespace {

// Far beyond anything the store may take; reached only by a hang.
constexpr int kDeadlineMs = 15000;
// What one step may take: the store gives up on a lock it cannot take within 0.8 s.
constexpr qint64 kStepLimitMs = 1000;

// The first two stand at the settings path itself and make the store refuse it; the others stand
// at the lock beside a good settings file, which the store still has to read and save.
enum class Odd {
    PipeAsFile,
    DeviceAsFile,
    FolderAsLock,
    PipeAsLock,
    GarbageLock,
    EmptyLock,
    LockOfALiveProcess,
};

struct Step {
    QString name;
    qint64 ms = 0;
    QString outcome;
};

// Reads back the lines settings_probe prints. A piece with fewer than three words is dropped, such
// as the empty one after the last newline. A time that is not a number would read as 0.
QList<Step> Steps(const QByteArray& output) {
    QList<Step> steps;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3) {
            // The outcome is the rest of the line, spaces included: for "save 12 failed: no room"
            // it starts at 4 + 2 + 2 = 8.
            steps.append({QString::fromUtf8(parts[0]), parts[1].toLongLong(),
                          QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2))});
        }
    }
    return steps;
}

// A failed check here returns from this function only, so the test has to ask afterwards whether
// it failed. The file is closed, and so flushed, on return.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Puts the odd thing at the settings file or at its lock.
void PutOddThing(Odd odd, const QString& path, const QString& lock) {
    switch (odd) {
        case Odd::PipeAsFile:
            // Opening a pipe for reading normally blocks until somebody opens it for writing, and
            // nobody does here.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Odd::DeviceAsFile:
            // Reading through this link never comes to an end of file.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
            break;
        case Odd::FolderAsLock:
            QVERIFY(QDir().mkdir(lock));
            break;
        case Odd::PipeAsLock:
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
            break;
        case Odd::GarbageLock:
            WriteFile(lock, QByteArray("\x9f\x03garbage\nnot a lock\n"));
            break;
        case Odd::EmptyLock:
            WriteFile(lock, QByteArray());
            break;
        // The process outlives the probe, so the lock never becomes free by its owner exiting.
        case Odd::LockOfALiveProcess:
            // This test's own process, under its own name: Qt takes it for a writer at work.
            WriteFile(lock, QStringLiteral("%1\n%2\n%3\n")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                     QSysInfo::machineHostName())
                                .toUtf8());
            break;
    }
}

}  // namespace

// Lets the enum travel through the data table; it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Odd)

class TestFaultSettingsOddFiles : public QObject {
    Q_OBJECT

private slots:
    void nothing_at_the_path_holds_up_a_run_data() {
        QTest::addColumn<Odd>("odd");
        QTest::addColumn<QString>("refused");  // empty: the store is used
        // True where the thing at the lock is not a regular file. The refused rows return before
        // this is looked at.
        QTest::addColumn<bool>("lock_stays");
        QTest::newRow("the settings file is a named pipe")
            << Odd::PipeAsFile << "not a regular file" << false;
        QTest::newRow("the settings file is a device that never ends")
            << Odd::DeviceAsFile << "not a regular file" << false;
        QTest::newRow("a folder stands at the lock") << Odd::FolderAsLock << "" << true;
        QTest::newRow("a named pipe stands at the lock") << Odd::PipeAsLock << "" << true;
        QTest::newRow("a lock of garbage, just written") << Odd::GarbageLock << "" << false;
        QTest::newRow("an empty lock, just written") << Odd::EmptyLock << "" << false;
        QTest::newRow("a lock a live process never lets go")
            << Odd::LockOfALiveProcess << "" << false;
    }

    void nothing_at_the_path_holds_up_a_run() {
        QFETCH(Odd, odd);
        QFETCH(QString, refused);
        QFETCH(bool, lock_stays);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        const QString lock = path + QStringLiteral(".lock");
        // Only the rows whose store is used get a good file first. In the refused rows the path
        // must stay free, since neither a pipe nor a link can be made over an existing name.
        if (refused.isEmpty()) {
            SettingsStore seed(path);
            QCOMPARE(seed.SaveSettings(SavedRecord(0), RecordPosition(SavedRecord(0))),
                     StoreFailure());
            QCOMPARE(seed.WriteHue(kSavedHue), StoreFailure());
        }
        PutOddThing(odd, path, lock);
        if (QTest::currentTestFailed()) {
            return;
        }

        QProcess probe;
        probe.start(QStringLiteral(SETTINGS_PROBE), {path});
        QVERIFY(probe.waitForStarted(kDeadlineMs));
        if (!probe.waitForFinished(kDeadlineMs)) {
            // The probe flushes after each step, so the output read here ends with the last step
            // that finished.
            probe.kill();
            probe.waitForFinished(kDeadlineMs);
            QFAIL(qPrintable(QStringLiteral("the run hung after: ") +
                             QString::fromUtf8(probe.readAllStandardOutput())));
        }
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        const QString warnings = QString::fromUtf8(probe.readAllStandardError());
        const QList<Step> steps = Steps(probe.readAllStandardOutput());
        // The order is load, gamepad, save, hue; the indexes below rely on it.
        QCOMPARE(steps.size(), 4);
        for (const Step& step : steps) {
            qInfo("%s: %lld ms, %s", qPrintable(step.name), static_cast<long long>(step.ms),
                  qPrintable(step.outcome));
            QVERIFY2(step.ms < kStepLimitMs, qPrintable(step.name));
        }

        // The gamepad step is left out here because the probe prints "ok" for it whatever the load
        // found.
        if (!refused.isEmpty()) {
            const QString why = path + QStringLiteral(": ") + refused;
            QCOMPARE(steps[0].outcome, QStringLiteral("refused: ") + why);
            QCOMPARE(steps[2].outcome, QStringLiteral("failed: ") + why);
            QCOMPARE(steps[3].outcome, QStringLiteral("failed: ") + why);
            // Left as it was, and nothing written beside it.
            QVERIFY(!QFileInfo(path).isFile());
            // Without QDir::System the listing would leave out pipes and devices, and so the odd
            // thing itself.
            QCOMPARE(
                QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                QStringList{QStringLiteral("Talvero.conf")});
            return;
        }
        for (const Step& step : steps) {
            QCOMPARE(step.outcome, QStringLiteral("ok"));
        }
        if (lock_stays) {
            // Not ours to remove: the saves went on without it, and said so.
            QVERIFY(QFileInfo::exists(lock));
            QVERIFY2(warnings.contains(QStringLiteral("without its lock")), qPrintable(warnings));
        } else {
            QVERIFY(!QFileInfo::exists(lock));
            QVERIFY2(warnings.contains(QStringLiteral("Took over the stale lock")),
                     qPrintable(warnings));
        }
        // The probe loaded record 0, knew it by its IPPort and therefore saved record 1. It then
        // wrote the hue it had loaded plus one, with the same wrap from 255 to 0 as the cast
        // below.
        Settings loaded;
        QVERIFY(SettingsStore(path).LoadSettings(loaded).reset.empty());
        Settings saved = SavedRecord(1);
        saved.Hue = static_cast<std::uint8_t>(kSavedHue + 1);
        QCOMPARE(loaded, saved);
    }
};

// No window is needed, but the live-process row takes its process id and program path from the
// core application.
QTEST_GUILESS_MAIN(TestFaultSettingsOddFiles)
#include "test_fault_settings_odd_files.moc"
