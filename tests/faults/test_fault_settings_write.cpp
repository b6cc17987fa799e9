// A settings save killed at any point leaves the settings file holding one whole record.
#include <algorithm>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include "faults/saved_records.h"
#include "settings/private_copy_folder.h"
#include "settings/settings_store.h"

namespace {

constexpr int kRounds = 30;
// Far beyond what a round takes: a save killed right after it created its lock file, before
// writing its owner into it, leaves a lock that the next save takes over within a second.
constexpr int kWaitMs = 90000;

// Reads the helper's "saved N" lines until it has reported that many saves since it started.
bool WaitForSaves(QProcess& writer, int saves) {
    const QDeadlineTimer deadline(kWaitMs);
    int seen = 0;
    while (seen < saves) {
        while (writer.canReadLine()) {
            writer.readLine();
            ++seen;
        }
        if (seen < saves &&
            (deadline.hasExpired() || !writer.waitForReadyRead(int(deadline.remainingTime())))) {
            return false;
        }
    }
    return true;
}

// The folders in a temporary folder, each named by what it holds.
QStringList Folders(const QString& parent) {
    return QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Makes a folder look as if it was last written a minute ago.
bool Age(const QString& folder) {
    const struct timespec minute_ago[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), minute_ago, 0) == 0;
}

// A settings writer with its temporary files in `temporary`, stopped after its first save.
bool StartWriter(QProcess& writer, const QString& path, const QString& temporary) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(SETTINGS_WRITER), {path});
    return writer.waitForStarted(kWaitMs) && WaitForSaves(writer, 1);
}

}  // namespace

class TestFaultSettingsWrite : public QObject {
    Q_OBJECT

private slots:
    // Why no kill can tear the file: the store writes it through QSaveFile. As observed with
    // strace on Qt 6.4, each save writes the whole text into an unnamed O_TMPFILE in the settings
    // folder, fdatasyncs it, links it in as "Talvero.conf.XXXXXX" and renames that over
    // "Talvero.conf". The rename replaces the name in one step, so the name always points at one
    // complete save or the one before; a kill before the link leaves nothing, a kill between link
    // and rename leaves only that stray temporary file beside the settings. The whole save runs
    // under "Talvero.conf.lock", which a kill can leave behind; the next save takes it as stale
    // because its owner is gone, or, when the kill came before the owner was written into it,
    // once it is half a second old.
    void a_killed_save_leaves_one_whole_record() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        const Settings first = SavedRecord(0);
        const Settings second = SavedRecord(1);
        int loaded_first = 0;
        int stale_locks = 0;
        qint64 slowest_round_ms = 0;

        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer round_time;
            round_time.start();
            QProcess writer;
            writer.start(QStringLiteral(SETTINGS_WRITER), {path});
            QVERIFY(writer.waitForStarted(kWaitMs));
            // The kill comes after one to five saves, wherever the helper then is in its loop.
            QVERIFY2(WaitForSaves(writer, 1 + round % 5), qPrintable(writer.errorString()));
            writer.kill();
            QVERIFY(writer.waitForFinished(kWaitMs));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            slowest_round_ms = std::max(slowest_round_ms, round_time.elapsed());

            Settings loaded;
            QVERIFY2(SettingsStore(path).LoadSettings(loaded).reset.empty(),
                     qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(loaded == first || loaded == second,
                     qPrintable(QStringLiteral("round %1").arg(round)));
            loaded_first += loaded == first ? 1 : 0;
            stale_locks += QFile::exists(path + QStringLiteral(".lock")) ? 1 : 0;
        }

        const QStringList strays =
            QDir(dir.path())
                .entryList({QStringLiteral("Talvero.conf.*")}, QDir::Files)
                .filter(QRegularExpression(QStringLiteral("^Talvero\\.conf\\.(?!lock$)")));
        qInfo(
            "%d kills: the file held the first record %d times, the second %d times; %d kills "
            "left the lock file, %lld a stray temporary file; the slowest round took %lld ms",
            kRounds, loaded_first, kRounds - loaded_first, stale_locks,
            static_cast<long long>(strays.size()), static_cast<long long>(slowest_round_ms));
    }

    // A keypad killed cannot remove the private folder its store parses the settings in; the
    // next start does, and leaves alone the folder of a store whose process still runs, however
    // old.
    void a_killed_keypad_leaves_no_private_folder_behind() {
        QTemporaryDir dir;
        QTemporaryDir temporary;
        QVERIFY(dir.isValid() && temporary.isValid());
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        QProcess killed;
        QVERIFY(StartWriter(killed, path, temporary.path()));
        killed.kill();
        QVERIFY(killed.waitForFinished(kWaitMs));
        const QStringList left = Folders(temporary.path());
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().startsWith(QLatin1String(kPrivateCopyPrefix)));

        QProcess running;
        const auto stop = qScopeGuard([&running] {
            running.kill();
            running.waitForFinished(kWaitMs);
        });
        QVERIFY(StartWriter(running, path, temporary.path()));
        QStringList held = Folders(temporary.path());
        held.removeOne(left.first());
        QCOMPARE(held.size(), 1);
        for (const QString& folder : Folders(temporary.path())) {
            QVERIFY(Age(temporary.filePath(folder)));
        }

        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        RemoveStalePrivateCopyFolders();
        qunsetenv("TMPDIR");
        QCOMPARE(Folders(temporary.path()), held);
    }

    // A kill between creating the lock file and writing its owner into it leaves the lock empty;
    // the keypad's next save (Exit, the configuration's Save, the defaults written at start) must
    // not freeze the window until Qt would deem that lock stale (half a minute).
    void an_empty_lock_left_by_a_kill_does_not_hold_up_the_next_save() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        {
            SettingsStore store(path);
            Settings settings;
            store.WriteDefaultSettings(settings);
        }
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(SettingsStore(path).WriteHue(200), StoreFailure());
        const qint64 elapsed = timer.elapsed();
        qInfo("the save took %lld ms", static_cast<long long>(elapsed));
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
        QSettings written(path, QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("Settings/Hue")).toInt(), 200);
    }
};

QTEST_GUILESS_MAIN(TestFaultSettingsWrite)
#include "test_fault_settings_write.moc"
