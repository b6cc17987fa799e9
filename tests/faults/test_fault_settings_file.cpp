// Start-up over a settings file that cannot be read, cannot be written, is cut short or is garbage.
#include <random>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "application.h"
#include "keypad/keypad_window.h"
#include "settings/stored_values.h"
#include "support/recording_links.h"

Q_DECLARE_METATYPE(Settings)

namespace {

constexpr int kWaitMs = 30000;

// A complete store in a fixed order, "Top" last, so that a cut at a known place leaves known
// values. No link is enabled, so a keypad over it opens nothing.
const QByteArray kWrittenFile =
    "[Settings]\n"
    "IPMask=255.255.0.0\n"
    "IPPort=6100\n"
    "IPAddress=127.0.0.21\n"
    "IPAddress2=127.0.0.22\n"
    "IPAddress3=127.0.0.23\n"
    "IPAddress4=127.0.0.24\n"
    "IPAddress5=127.0.0.25\n"
    "IPAddress6=127.0.0.26\n"
    "IPAddress7=127.0.0.27\n"
    "IPAddress8=127.0.0.28\n"
    "StringNum=\"3,5,7-10\"\n"
    "StringNum2=11-20\n"
    "StringNum3=\n"
    "StringNum4=\n"
    "StringNum5=\n"
    "StringNum6=\n"
    "StringNum7=\n"
    "StringNum8=64\n"
    "BaudRate=9600\n"
    "Protocol=0\n"
    "ComPort=2\n"
    "FlagCom=0\n"
    "FlagLan=0\n"
    "Hue=150\n"
    "Left=120\n"
    "Top=345\n";

// The record kWrittenFile holds, with "Top" as given.
Settings WrittenRecord(std::int32_t top) {
    Settings settings;
    settings.IPMask = InetAddr(QStringLiteral("255.255.0.0"));
    settings.IPPort = 6100;
    for (int i = 0; i < kEndpointCount; ++i) {
        settings.IPAddress[i] = InetAddr(QStringLiteral("127.0.0.%1").arg(21 + i));
    }
    settings.StringNum = {"3,5,7-10", "11-20", "", "", "", "", "", "64"};
    settings.BaudRate = 9600;
    settings.Protocol = 0;
    settings.ComPort = 2;
    settings.FlagCom = 0;
    settings.FlagLan = 0;
    settings.Hue = 150;
    settings.Left = 120;
    settings.Top = top;
    return settings;
}

// The record a file cut after the named value gives: what came before it as written, every
// value after it at its default.
Settings WrittenUpTo(const char* last_read, Settings record) {
    bool after = false;
    for (const StoredValue& value : StoredValues()) {
        if (after) {
            SetToDefault(record, value);
        }
        after = after || QLatin1String(value.name) == QLatin1String(last_read);
    }
    return record;
}

// kWrittenFile up to the given text, and the first `keep` bytes of the line that holds it.
QByteArray CutInside(const QByteArray& line_start, qsizetype keep) {
    return kWrittenFile.left(kWrittenFile.indexOf(line_start) + keep);
}

QByteArray RandomBytes(qsizetype count) {
    std::mt19937 generator(6);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray bytes(count, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(byte(generator));
    }
    return bytes;
}

enum class Place { Directory, UnderAFile, File };

}  // namespace

class TestFaultSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void starts_with_what_the_store_could_read_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<Settings>("expected");

        QTest::newRow("unreadable: the path is a directory")
            << Place::Directory << QByteArray() << DefaultSettings();
        QTest::newRow("unwritable: a file stands where the folder should be")
            << Place::UnderAFile << QByteArray() << DefaultSettings();
        // "IPAddress5=127" reads as 0.0.0.127, as the address reader takes one part.
        Settings cut_address = WrittenRecord(345);
        cut_address.IPAddress[4] = InetAddr(QStringLiteral("127"));
        QTest::newRow("cut inside a middle line") << Place::File << CutInside("IPAddress5=", 14)
                                                  << WrittenUpTo("IPAddress5", cut_address);
        QTest::newRow("cut inside the last value")
            << Place::File << CutInside("Top=", 6) << WrittenRecord(34);
        QTest::newRow("cut right after the last key's =")
            << Place::File << CutInside("Top=", 4) << WrittenRecord(1);
        QTest::newRow("cut inside the last key")
            << Place::File << CutInside("Top=", 2) << WrittenRecord(1);
        QTest::newRow("the whole file, for comparison")
            << Place::File << kWrittenFile << WrittenRecord(345);
        QTest::newRow("random bytes") << Place::File << RandomBytes(4096) << DefaultSettings();
    }

    void starts_with_what_the_store_could_read() {
        QFETCH(Place, place);
        QFETCH(QByteArray, contents);
        QFETCH(Settings, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.filePath(QStringLiteral("Talvero.conf"));
        switch (place) {
            case Place::Directory:
                QVERIFY(QDir().mkdir(path));
                break;
            case Place::UnderAFile: {
                QFile blocker(dir.filePath(QStringLiteral("Ostrevan")));
                QVERIFY(blocker.open(QIODevice::WriteOnly));
                blocker.write("not a folder\n");
                path = dir.filePath(QStringLiteral("Ostrevan/Talvero.conf"));
                break;
            }
            case Place::File: {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                QCOMPARE(file.write(contents), contents.size());
                break;
            }
        }

        SettingsStore store(path);
        Application app(store);
        QCOMPARE(app.GetStation().settings, expected);

        // Nothing a failed save tried is left beside the settings.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(path).path() == dir.path() ? QStringLiteral("Talvero.conf")
                                                                  : QStringLiteral("Ostrevan")});

        // The application's own messages would be modal boxes, which nobody here closes: the
        // keypad gets a station of its own, over the same record, that records them.
        EventLog log;
        RecordingMessages messages(log);
        RecordingPause pause(log);
        Station station(messages, pause);
        station.settings = app.GetStation().settings;
        station.ApplySavedSettings();
        KeypadWindow keypad(station, store);
        QCOMPARE(int(keypad.TargetAlpha()), int(expected.Hue));
        QCOMPARE(keypad.pos(), QPoint(expected.Left, expected.Top));
        // With the defaults this binds the network link's sockets; nothing here presses a key, so
        // nothing is sent towards the default 192.168.0.x endpoints.
        QSignalSpy links_opened(&keypad, &KeypadWindow::LinksOpened);
        keypad.show();
        QTRY_COMPARE_WITH_TIMEOUT(links_opened.count(), 1, kWaitMs);
    }
};

QTEST_MAIN(TestFaultSettingsFile)
#include "test_fault_settings_file.moc"
