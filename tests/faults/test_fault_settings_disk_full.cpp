// Saves onto a full file system: a small tmpfs of the test's own, mounted in the private mount
// namespace CTest runs this suite in, filled to its last block after the settings were written.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

#include "config/config_dialog.h"
#include "config/config_ids.h"
#include "station.h"
#include "support/recording_links.h"
#include "widgets/template_builder.h"

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Position final : WindowPositionSource {
    std::optional<QPoint> MainWindowPosition() const override { return QPoint(40, 40); }
};

// Settings written whole on a 64 KiB tmpfs, which a filler file then fills.
class FullDisk {
public:
    FullDisk() {
        m_mounted = ::mount("talvero-test", qPrintable(m_mount.path()), "tmpfs", 0,
                            "size=64k,mode=0700") == 0;
        if (!m_mounted) {
            m_error = qt_error_string(errno);
            return;
        }
        QDir(m_mount.path()).mkdir(QStringLiteral("Ostrevan"));
        SettingsStore store(path);
        Settings settings;
        QCOMPARE(store.WriteDefaultSettings(settings), StoreFailure());
        settings.FlagLan = 0;
        QCOMPARE(store.SaveSettings(settings, Position()), StoreFailure());
        stored = Contents(path);
        QVERIFY(stored.contains("FlagLan=0") && stored.contains("StringNum8="));
        QFile filler(m_mount.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    ~FullDisk() {
        if (m_mounted) {
            ::umount2(qPrintable(m_mount.path()), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    QString Error() const { return m_error; }
    // Frees the filler's blocks.
    void MakeRoom() { QFile::remove(m_mount.filePath(QStringLiteral("filler"))); }
    QStringList SettingsFolder() const {
        return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_mount;
    QString path = m_mount.filePath(QStringLiteral("Ostrevan/Talvero.conf"));
    QByteArray stored;

private:
    bool m_mounted = false;
    QString m_error;
};

const QString kNoSpace = QStringLiteral("no space left on device");

}  // namespace

class TestFaultSettingsDiskFull : public QObject {
    Q_OBJECT

private slots:
    // The save fails in the system's words and in the log; the file keeps every byte it had and
    // nothing else is left beside it; once there is room, the same store saves.
    void a_save_onto_a_full_disk_keeps_the_file() {
        FullDisk disk;
        QVERIFY2(disk.Mounted(), qPrintable("no tmpfs to fill: " + disk.Error()));
        SettingsStore store(disk.path);
        Settings settings;
        QVERIFY(store.LoadSettings(settings).reset.empty());
        settings.IPPort = 7100;

        const QString no_space = QStringLiteral("%1: %2").arg(disk.path, kNoSpace);
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Cannot write " + no_space));
        QCOMPARE(store.SaveSettings(settings, Position()).value_or("saved"), no_space);
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Cannot write " + no_space));
        QCOMPARE(store.WriteHue(100).value_or("saved"), no_space);
        QCOMPARE(Contents(disk.path), disk.stored);
        QCOMPARE(disk.SettingsFolder(), QStringList{QStringLiteral("Talvero.conf")});
        Settings reloaded;
        QVERIFY(SettingsStore(disk.path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded.IPPort, DefaultSettings().IPPort);

        disk.MakeRoom();
        QCOMPARE(store.SaveSettings(settings, Position()), StoreFailure());
        QVERIFY(SettingsStore(disk.path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded.IPPort, 7100);
    }

    // The configuration's Save tells the operator and stays open, as for a read-only folder.
    void the_configuration_says_the_disk_is_full() {
        FullDisk disk;
        QVERIFY2(disk.Mounted(), qPrintable("no tmpfs to fill: " + disk.Error()));
        SettingsStore store(disk.path);
        EventLog log;
        RecordingMessages messages(log);
        RecordingPause pause(log);
        Station station(messages, pause);
        QVERIFY(store.LoadSettings(station.settings).reset.empty());
        const Position position;
        ConfigDialog dialog(station, store, position);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        FindControl<QLineEdit>(dialog, config_ids::kIPPort)->setText(QStringLiteral("7100"));

        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("Cannot write %1: %2").arg(disk.path, kNoSpace)));
        QTest::mouseClick(FindControl<QPushButton>(dialog, config_ids::kSave), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(log.events,
                 QStringList{
                     QStringLiteral("window error: Cannot write %1: %2").arg(disk.path, kNoSpace)});
        QCOMPARE(station.settings.IPPort, DefaultSettings().IPPort);
        QCOMPARE(Contents(disk.path), disk.stored);
    }
};

QTEST_MAIN(TestFaultSettingsDiskFull)
#include "test_fault_settings_disk_full.moc"
