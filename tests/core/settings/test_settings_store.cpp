// The settings store over a real settings file in a temporary folder.
#include <unistd.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "operator_messages.h"
#include "settings/settings_store.h"
#include "settings/stored_values.h"

namespace {

// Hands the store a position chosen by the test, so the saves run without a window. std::nullopt
// says that there is no main window, and the store then leaves the stored Left and Top as they
// are; position_is_written_only_with_a_main_window checks both answers.
class FixedPosition final : public WindowPositionSource {
public:
    explicit FixedPosition(std::optional<QPoint> position) : m_position(position) {}
    std::optional<QPoint> MainWindowPosition() const override { return m_position; }

private:
    std::optional<QPoint> m_position;
};

// The 26 names a first start writes into the Settings group. ComDevice and PelcoPAddressBase are
// left out on purpose: both are optional, so a fresh file does not hold them and their absence is
// not reported. A new stored value that is written by default has to be added here, or
// first_start_writes_the_26_defaults fails.
const QStringList kStoredNames{"IPMask",     "IPPort",     "IPAddress",  "IPAddress2", "IPAddress3",
                               "IPAddress4", "IPAddress5", "IPAddress6", "IPAddress7", "IPAddress8",
                               "StringNum",  "StringNum2", "StringNum3", "StringNum4", "StringNum5",
                               "StringNum6", "StringNum7", "StringNum8", "BaudRate",   "Protocol",
                               "ComPort",    "FlagCom",    "FlagLan",    "Hue",        "Left",
                               "Top"};

// Gives an empty array when the path cannot be opened, so a missing file, a directory and an empty
// file look alike. Look relies on this to build on a file that does not exist yet, and the refusal
// test to compare a directory before and after.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here marks the test as failed but returns from this helper alone, so the
// caller runs on. The bytes reach the disk when the QFile is destroyed at the end, which is why
// callers may read the path as soon as this returns.
void WriteContents(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

// Each test starts with no file at m_path, shapes one with SeedDefaults, Put, Remove and Append,
// loads it through a new SettingsStore and compares the record, the reported resets and the file
// itself. A second new store then shows what really reached the disk, since it shares no memory
// with the first.
class TestSettingsStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Takes the place of the user's configuration folder. init does not empty it, so the first
    // start expected by the_users_store_lives_under_xdg_config_home holds just as long as no other
    // test writes through a default-constructed store.
    QTemporaryDir m_config_home;
    // The copies go into a folder of their own because the refusal test lists m_dir and expects to
    // find Talvero.conf there and nothing else.
    QTemporaryDir m_looks;
    // Runs on through the whole class and is not reset by init, since the copies of earlier tests
    // stay in m_looks. A name used twice could bring back values QSettings remembers from the
    // earlier copy.
    int m_look_count = 0;
    QString m_path;

    // Looks at or edits the file as another program would, through QSettings over a copy of its
    // own: QSettings keeps what it read by file name and would not notice every write the store
    // made since.
    std::unique_ptr<QSettings> Reader() {
        const QString copy = m_looks.filePath(QStringLiteral("look%1.conf").arg(++m_look_count));
        WriteContents(copy, Contents(m_path));
        return std::make_unique<QSettings>(copy, QSettings::IniFormat);
    }
    // Runs the callback on a private copy and carries the result back to m_path if the copy's
    // bytes changed. A pure read therefore leaves the file under test byte for byte as the store
    // wrote it. An edit replaces the whole file with QSettings' own layout, so lines whose exact
    // spelling matters have to go in through Append, after the last Put.
    QVariant Look(const std::function<QVariant(QSettings&)>& look) {
        const QByteArray before = Contents(m_path);
        QString copy;
        QVariant seen;
        {
            // The inner block matters: QSettings holds edits in memory and writes them when it is
            // destroyed. Comparing the files before the closing brace would find the copy
            // unchanged and lose the edit. The file name is taken inside the block for the same
            // reason, as the object is gone afterwards.
            const std::unique_ptr<QSettings> raw = Reader();
            seen = look(*raw);
            copy = raw->fileName();
        }
        if (Contents(copy) != before) {
            WriteContents(m_path, Contents(copy));
        }
        return seen;
    }
    // Writes raw values straight into the file, as another program or a hand edit would.
    void Put(const QString& name, const QVariant& value) {
        Look([&](QSettings& raw) {
            raw.setValue(QStringLiteral("Settings/") + name, value);
            return QVariant();
        });
    }
    // Takes the name out of the Settings group, which is not the same as Put with an empty text:
    // an absent ComDevice is normal, while an absent Top is reported and reset.
    void Remove(const QString& name) {
        Look([&](QSettings& raw) {
            raw.remove(QStringLiteral("Settings/") + name);
            return QVariant();
        });
    }
    // A name that is not in the file gives an invalid QVariant, while a stored empty text gives a
    // valid one. Tests that ask whether a value was removed must use isValid, because toString
    // gives an empty string for both.
    QVariant Stored(const QString& name) {
        return Look([&](QSettings& raw) { return raw.value(QStringLiteral("Settings/") + name); });
    }
    // Lines added at the end of the file as a hand edit would add them.
    void Append(const QByteArray& lines) { WriteContents(m_path, Contents(m_path) + lines); }
    // A complete store holding the defaults.
    void SeedDefaults() {
        // The store is local to this helper, so the test that follows begins with a new one and
        // reads the file itself, not anything this object remembers.
        SettingsStore store(m_path);
        Settings settings;
        store.WriteDefaultSettings(settings);
    }

private slots:
    // The user's store reads the folder from the environment on first use.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config_home.path().toLocal8Bit()); }

    // Runs before each test function and also before each row of a data-driven one. Both removals
    // are needed: the refusal test can leave a directory at m_path, which QFile::remove does not
    // delete, and the other tests leave a file or a link. Removing the link to /dev/null takes
    // away the link and not the device.
    void init() {
        m_path = m_dir.filePath("Talvero.conf");
        QDir(m_path).removeRecursively();
        QFile::remove(m_path);
    }

    void first_start_writes_the_26_defaults() {
        SettingsStore store(m_path);
        Settings settings;
        const SettingsLoad load = store.LoadSettings(settings);
        QVERIFY(load.first_start);
        QVERIFY(load.reset.empty());

        QCOMPARE(settings, DefaultSettings());
        const std::unique_ptr<QSettings> reader = Reader();
        QSettings& raw = *reader;
        raw.beginGroup("Settings");
        // childKeys lists the names directly in the group, and its order is not that of
        // kStoredNames, so both lists are sorted before they are compared. The comparison catches
        // a surplus name as well as a missing one.
        QStringList stored = raw.childKeys();
        stored.sort();
        QStringList expected = kStoredNames;
        expected.sort();
        QCOMPARE(stored, expected);
        // These checks read the text in the file and not the record, so they pin the stored form
        // that existing files depend on. The addresses count upwards: IPAddress ends in 93,
        // IPAddress5 in 97 and IPAddress8 in 100.
        QCOMPARE(raw.value("IPMask").toString(), QStringLiteral("255.255.255.0"));
        QCOMPARE(raw.value("IPPort").toString(), QStringLiteral("6000"));
        QCOMPARE(raw.value("IPAddress").toString(), QStringLiteral("192.168.0.93"));
        QCOMPARE(raw.value("IPAddress8").toString(), QStringLiteral("192.168.0.100"));
        QCOMPARE(raw.value("StringNum").toString(), QStringLiteral("1-64"));
        QCOMPARE(raw.value("StringNum8").toString(), QString());
        QCOMPARE(raw.value("BaudRate").toString(), QStringLiteral("2400"));
        QCOMPARE(raw.value("Protocol").toString(), QStringLiteral("0"));
        QCOMPARE(raw.value("ComPort").toString(), QStringLiteral("1"));
        QCOMPARE(raw.value("FlagCom").toString(), QStringLiteral("0"));
        QCOMPARE(raw.value("FlagLan").toString(), QStringLiteral("1"));
        QCOMPARE(raw.value("Hue").toString(), QStringLiteral("220"));
        QCOMPARE(raw.value("Left").toString(), QStringLiteral("1"));
        QCOMPARE(raw.value("Top").toString(), QStringLiteral("1"));

        // The defaults load back whole, with nothing to report.
        Settings reloaded;
        const SettingsLoad again = SettingsStore(m_path).LoadSettings(reloaded);
        QVERIFY(!again.first_start);
        QVERIFY(again.reset.empty());
        QCOMPARE(reloaded, settings);
    }

    // A file that holds none of the values is a first start too: no notice.
    void a_store_with_none_of_the_values_is_a_first_start() {
        // Neither name is one of the 26, so the file still counts as a first start. ComDevice must
        // survive it all the same: the defaults fill in around a device that is already set, and
        // the check on IPPort shows that they were also written to the file.
        Put("ComDevice", "/dev/ttyUSB0");
        Put("Unrelated", "1");
        Settings settings;
        const SettingsLoad load = SettingsStore(m_path).LoadSettings(settings);
        QVERIFY(load.first_start);
        QVERIFY(load.reset.empty());
        Settings expected = DefaultSettings();
        expected.ComDevice = QStringLiteral("/dev/ttyUSB0");
        QCOMPARE(settings, expected);
        QCOMPARE(Stored("IPPort").toString(), QStringLiteral("6000"));
    }

    // The user's own store is the file the documentation names.
    void the_users_store_lives_under_xdg_config_home() {
        Settings settings;
        // The store is destroyed at the end of this statement, and the checks below then look for
        // the file it left behind. The folder Ostrevan does not exist beforehand, so the store has
        // to create it.
        QVERIFY(SettingsStore().LoadSettings(settings).first_start);
        const QString path = m_config_home.filePath(QStringLiteral("Ostrevan/Talvero.conf"));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("Settings/IPPort").toString(),
                 QStringLiteral("6000"));
        // Where Qt's own user store is: files written before stay in use.
        QCOMPARE(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Ostrevan", "Talvero")
                     .fileName(),
                 path);
    }

    // Addresses are kept in network byte order, as stored: 192.168.0.93's first byte lowest.
    void byte_orders_of_the_defaults() {
        const Settings settings = DefaultSettings();
        QCOMPARE(settings.IPAddress[0] >> 24, 93u);
        QCOMPARE(settings.IPAddress[0] & 0xFF, 192u);
        QCOMPARE(SwapAddressBytes(settings.IPMask), 0xFFFFFF00u);
        QCOMPARE(settings.IPPort, 6000);
        QCOMPARE(BaudIndexOf(settings.BaudRate), 0);
    }

    // Each row spoils one value. The default text is what the notice shows and also what the file
    // must hold afterwards, so one column serves both checks.
    void an_unreadable_value_takes_its_own_default_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");  // invalid: the value is absent
        QTest::addColumn<QString>("default_text");
        QTest::newRow("IPMask empty") << "IPMask" << QVariant(QString()) << "255.255.255.0";
        QTest::newRow("IPPort 0") << "IPPort" << QVariant(0) << "6000";
        QTest::newRow("IPAddress5 empty") << "IPAddress5" << QVariant(QString()) << "192.168.0.97";
        QTest::newRow("StringNum m") << "StringNum" << QVariant("m") << "1-64";
        QTest::newRow("StringNum8 m") << "StringNum8" << QVariant("m") << "";
        QTest::newRow("BaudRate 0") << "BaudRate" << QVariant(0) << "2400";
        // For these values 65535 itself counts as unreadable; it is not a matter of size. Hue 300
        // loads as 44 and Top 4294967295 as -1 in values_load_as_stored, and 65535 is a good
        // IPPort. For IPPort, BaudRate and ComPort it is 0 that is refused, and for the StringNum
        // lists the text m.
        QTest::newRow("Protocol 65535") << "Protocol" << QVariant(65535) << "0";
        QTest::newRow("ComPort 0") << "ComPort" << QVariant(0) << "1";
        QTest::newRow("FlagCom 65535") << "FlagCom" << QVariant(65535) << "0";
        QTest::newRow("FlagLan 65535") << "FlagLan" << QVariant(65535) << "1";
        QTest::newRow("Hue 65535") << "Hue" << QVariant(65535) << "220";
        QTest::newRow("Left 65535") << "Left" << QVariant(65535) << "1";
        QTest::newRow("Top 65535") << "Top" << QVariant(65535) << "1";
        // An invalid QVariant sends this row to Remove. A missing value is reported like a damaged
        // one once the file holds some of the 26, as it does here; with none of them it would be a
        // first start and would pass without a notice.
        QTest::newRow("Top absent") << "Top" << QVariant() << "1";
        QTest::newRow("IPPort not a whole number") << "IPPort" << QVariant("abc") << "6000";
        QTest::newRow("Hue a fraction") << "Hue" << QVariant("2.5") << "220";
        QTest::newRow("ComPort empty") << "ComPort" << QVariant(QString()) << "1";
        // A port outside 1..65535 would make every send fail, press after press.
        QTest::newRow("IPPort 65536") << "IPPort" << QVariant(65536) << "6000";
        QTest::newRow("IPPort negative") << "IPPort" << QVariant(-1) << "6000";
        QTest::newRow("IPPort a DWORD above the signed range")
            << "IPPort" << QVariant("4294967295") << "6000";
        QTest::newRow("ComPort negative") << "ComPort" << QVariant(-3) << "1";
        // Stored as a kind no text is (an "@Rect(...)" line): not an empty list.
        QTest::newRow("StringNum2 a rectangle")
            << "StringNum2" << QVariant(QRect(1, 2, 3, 4)) << "";
        QTest::newRow("IPPort a rectangle") << "IPPort" << QVariant(QRect(1, 2, 3, 4)) << "6000";
    }

    // One value that cannot be read costs that value alone: the others are kept, it takes its
    // default in the record and in the store, and the load names it for the operator.
    void an_unreadable_value_takes_its_own_default() {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, default_text);
        SeedDefaults();
        // Four values are moved away from their defaults so that a load which reset everything
        // would show. With the defaults alone in the file, keeping the others and resetting them
        // would look the same.
        Put("IPAddress3", "127.0.0.3");
        Put("StringNum3", "20-30");
        Put("Left", 300);
        Put("FlagCom", 1);
        // The damage has to come after the four values above, because the rows for Left and
        // FlagCom damage one of those four and must overwrite the 300 or the 1.
        if (value.isValid()) {
            Put(name, value);
        } else {
            Remove(name);
        }

        Settings settings;
        const SettingsLoad load = SettingsStore(m_path).LoadSettings(settings);
        QVERIFY(!load.first_start);
        QCOMPARE(load.reset, (std::vector<ResetValue>{{name, default_text}}));

        Settings expected = DefaultSettings();
        expected.IPAddress[2] = InetAddr(QStringLiteral("127.0.0.3"));
        expected.StringNum[2] = QStringLiteral("20-30");
        expected.Left = 300;
        expected.FlagCom = 1;
        // Finds the damaged value in the store's own table and sets it back last, after the four
        // kept values. For the row Left 65535 the expected record thus holds first 300 and then
        // the default 1, in step with the file.
        for (const StoredValue& stored : StoredValues()) {
            if (name == QLatin1String(stored.name)) {
                SetToDefault(expected, stored);
            }
        }
        QCOMPARE(settings, expected);
        QCOMPARE(Stored(name).toString(), default_text);

        // Written back: the next start finds nothing to report.
        Settings again;
        QVERIFY(SettingsStore(m_path).LoadSettings(again).reset.empty());
        QCOMPARE(again, expected);
    }

    void several_unreadable_values_are_named_in_one_notice() {
        SeedDefaults();
        Put("IPPort", "abc");
        Remove("Top");
        Settings settings;
        const SettingsLoad load = SettingsStore(m_path).LoadSettings(settings);
        // The order is part of what is checked: IPPort is named before Top, and ResetList gives
        // one line to each in that order.
        QCOMPARE(load.reset, (std::vector<ResetValue>{{"IPPort", "6000"}, {"Top", "1"}}));
        QCOMPARE(MessageText(Message::SettingsReset, ResetList(load.reset)),
                 QStringLiteral("Some stored settings could not be read and were reset to their "
                                "defaults:\nIPPort = 6000\nTop = 1"));
    }

    void values_load_as_stored_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<qlonglong>("expected");
        // 300 is 0x12C, and its low byte 0x2C is 44. The value counts as readable and is not
        // reported, though the record holds another number than the file.
        QTest::newRow("Hue keeps its low byte") << "Hue" << QVariant(300) << "Hue" << 44LL;
        QTest::newRow("Left on a monitor to the left")
            << "Left" << QVariant(-1200) << "Left" << -1200LL;
        // The same stored rate is looked at twice: the record keeps 19200 as it stands, while
        // BaudIndexOf answers 0 for a rate it does not know. 0 is also the index of 2400, so the
        // index alone does not tell that the rate was unknown.
        QTest::newRow("unknown rate kept, index 0")
            << "BaudRate" << QVariant(19200) << "BaudRate" << 19200LL;
        QTest::newRow("unknown rate gives index 0")
            << "BaudRate" << QVariant(19200) << "rate index" << 0LL;
        QTest::newRow("4800 gives index 1") << "BaudRate" << QVariant(4800) << "rate index" << 1LL;
        QTest::newRow("9600 gives index 2") << "BaudRate" << QVariant(9600) << "rate index" << 2LL;
        QTest::newRow("57600 gives index 3")
            << "BaudRate" << QVariant(57600) << "rate index" << 3LL;
        QTest::newRow("number with blanks") << "ComPort" << QVariant(" 4 ") << "ComPort" << 4LL;
        // 4294967295 is 2 to the power of 32 less 1, which has the same 32 bits as -1. A negative
        // position written as an unsigned number therefore still loads.
        QTest::newRow("DWORD above the signed range")
            << "Top" << QVariant("4294967295") << "Top" << -1LL;
        QTest::newRow("the highest port") << "IPPort" << QVariant(65535) << "IPPort" << 65535LL;
    }

    void values_load_as_stored() {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QFETCH(qlonglong, expected);
        SeedDefaults();
        Put(name, value);
        Settings settings;
        QVERIFY(SettingsStore(m_path).LoadSettings(settings).reset.empty());
        // Lets the rows name what they check as text. The rate index is worked out from BaudRate
        // and has no stored name of its own, hence a field column beside the name. A row with an
        // unknown field makes at() throw, so a typing mistake does not pass.
        const std::map<QString, qlonglong> fields{{"Hue", settings.Hue},
                                                  {"Left", settings.Left},
                                                  {"Top", settings.Top},
                                                  {"BaudRate", settings.BaudRate},
                                                  {"rate index", BaudIndexOf(settings.BaudRate)},
                                                  {"ComPort", settings.ComPort},
                                                  {"IPPort", settings.IPPort}};
        QCOMPARE(fields.at(field), expected);
    }

    void texts_load_as_stored() {
        SeedDefaults();
        // An empty list and a text that is no address are both values that load, so neither is
        // reported. The bad address becomes kInvalidInetAddress, whereas an empty address is
        // unreadable and takes its default, as the row for IPAddress5 shows.
        Put("StringNum2", "");
        Put("IPAddress3", "not an address");
        Put("IPMask", "255.255.0.0");
        // Hand-edited list lines: commas and no quotes; a ";" in quotes; a ";" without them,
        // which starts a comment in an INI file, as it always did; commas and a NUL byte.
        Append("StringNum4=3,5,7-10\nStringNum5=\"3;5\"\nStringNum6=3;5\n");
        // The length is given because the text holds a NUL, where a plain C string would end. The
        // 18 bytes are 11 for the name and equals sign, 5 for the list, the NUL and the x. The
        // line break is thus left out, and the last line of the file has none.
        Append(QByteArray("StringNum7=3,5,7\0x\n", 18));

        SettingsStore store(m_path);
        Settings settings;
        QVERIFY(store.LoadSettings(settings).reset.empty());
        QCOMPARE(settings.StringNum[1], QString());
        QCOMPARE(settings.IPAddress[2], kInvalidInetAddress);
        QCOMPARE(SwapAddressBytes(settings.IPMask), 0xFFFF0000u);
        QCOMPARE(settings.StringNum[3], QStringLiteral("3,5,7-10"));
        QCOMPARE(settings.StringNum[4], QStringLiteral("3;5"));
        QCOMPARE(settings.StringNum[5], QStringLiteral("3"));
        QCOMPARE(settings.StringNum[6], QStringLiteral("3,5,7") + QChar(0) + QStringLiteral("x"));

        // Any write rewrites every line in Qt's own form (the last list with an "@String(...)"
        // item); each reads back as it read before.
        settings.BaudRate = 4800;
        // The changed baud rate makes this a real write, since saving what the store already holds
        // writes nothing. A default StoreFailure means that nothing went wrong, and std::nullopt
        // keeps Left and Top out of the comparison that follows.
        QCOMPARE(store.SaveSettings(settings, FixedPosition(std::nullopt)), StoreFailure());
        Settings reloaded;
        QVERIFY(SettingsStore(m_path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded, settings);
    }

    void texts_round_trip_whatever_they_hold_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a semicolon") << "/dev/serial/by-id/usb-FTDI_FT232R;1-if00";
        QTest::newRow("only a semicolon") << ";";
        QTest::newRow("a list with a semicolon") << "3,5;7-10";
        QTest::newRow("quotes") << "\"3\";5";
        QTest::newRow("backslashes") << "\\\\.\\COM10;";
        QTest::newRow("blanks at both ends") << "  3;5  ";
        // Written without an escape, this text would come back as a rectangle, a kind that is not
        // text, and the load would report it and reset it to its default.
        QTest::newRow("an at sign first") << "@Rect(1 2 3 4)";
        QTest::newRow("a hash first") << "#3;5";
        QTest::newRow("a section header") << "[Settings]";
        QTest::newRow("an equals sign") << "a=b;c";
        // The line break is the hard part: written as it stands, it would cut the value in two and
        // leave x as a line of its own.
        QTest::newRow("control characters") << "tty\x1b[31m\t;\nx";
        QTest::newRow("not ASCII") << "Камера;5";
    }

    // Texts that INI syntax gives a meaning to come back as they were saved.
    void texts_round_trip_whatever_they_hold() {
        QFETCH(QString, text);
        SeedDefaults();
        SettingsStore store(m_path);
        Settings settings;
        QVERIFY(store.LoadSettings(settings).reset.empty());
        // The same text goes into the optional device and into a list, so both kinds of text field
        // are covered in one pass.
        settings.ComDevice = text;
        settings.StringNum[1] = text;
        QCOMPARE(store.SaveSettings(settings, FixedPosition(std::nullopt)), StoreFailure());
        Settings reloaded;
        QVERIFY(SettingsStore(m_path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded.ComDevice, text);
        QCOMPARE(reloaded.StringNum[1], text);
    }

    // The lines bring their own section header, so it does not matter which section the file ended
    // with. ComDevice and PelcoPAddressBase are the telling rows: a missing one is normal and
    // silent, but one with a foreign kind must be named.
    void a_value_of_a_foreign_kind_is_named_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("default_text");
        QTest::newRow("gamepad value @Invalid()")
            << QByteArray("[Gamepad]\nDeadzone=@Invalid()\n") << "Gamepad/Deadzone"
            << "15";
        QTest::newRow("gamepad button @Rect")
            << QByteArray("[Gamepad]\nA=@Rect(1 2 3 4)\n") << "Gamepad/A"
            << "Preset 1";
        QTest::newRow("Top @Invalid()") << QByteArray("[Settings]\nTop=@Invalid()\n") << "Top"
                                        << "1";
        QTest::newRow("ComDevice @Point")
            << QByteArray("[Settings]\nComDevice=@Point(1 2)\n") << "ComDevice"
            << "";
        QTest::newRow("PelcoPAddressBase @Invalid()")
            << QByteArray("[Settings]\nPelcoPAddressBase=@Invalid()\n") << "PelcoPAddressBase"
            << "0";
    }

    // A line that decodes to a kind no value is stored as ("@Invalid()", "@Rect(...)") was put
    // there by someone: it is named like any value that cannot be read, not passed over as
    // missing, and written back as its default.
    void a_value_of_a_foreign_kind_is_named() {
        QFETCH(QByteArray, lines);
        QFETCH(QString, name);
        QFETCH(QString, default_text);
        SeedDefaults();
        // Keeps the value from being in the file twice. Remove works under Settings/, so for a
        // name such as Gamepad/Deadzone it does not touch the gamepad group.
        Remove(name);
        Append(lines);
        SettingsStore store(m_path);
        Settings settings;
        // Settings and gamepad values are reported by separate loads. Both run for each row and
        // their reports are joined, so a list of exactly one entry also proves that the other load
        // had nothing to say.
        std::vector<ResetValue> reset = store.LoadSettings(settings).reset;
        GamepadSettings gamepad;
        for (const ResetValue& value : store.LoadGamepadSettings(gamepad)) {
            reset.push_back(value);
        }
        QCOMPARE(reset, (std::vector<ResetValue>{{name, default_text}}));
        QCOMPARE(settings, DefaultSettings());
        QCOMPARE(gamepad, DefaultGamepadSettings());

        SettingsStore again(m_path);
        QVERIFY(again.LoadSettings(settings).reset.empty());
        QVERIFY(again.LoadGamepadSettings(gamepad).empty());
    }

    void what_is_no_settings_file_is_refused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a directory") << "directory"
                                     << "is a directory";
        QTest::newRow("a device") << "device"
                                  << "not a regular file";
        QTest::newRow("a file over 1 MiB") << "large"
                                           << "larger than 1024 KiB";
    }

    // Something at the path that is no settings file is neither read nor written over: the run
    // has the defaults, and every write says why it was not made. (A named pipe, which would
    // hang a reader, is tried in a child process by the fault tests.)
    void what_is_no_settings_file_is_refused() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        if (kind == "directory") {
            QVERIFY(QDir().mkdir(m_path));
        } else if (kind == "device") {
            // The path is then a link that leads to a device, so the store has to judge what the
            // link points to. Reading /dev/null gives no bytes, and taking that for an empty file
            // would make this a first start.
            QVERIFY(QFile::link("/dev/null", m_path));
        } else {
            // The text before the filler is 24 bytes long, so the file is over the limit by that
            // much. It begins with a good IPPort line and the filler is one long comment: had the
            // store read it, the port would be 7000 and not the default.
            WriteContents(m_path,
                          "[Settings]\nIPPort=7000\n;" + QByteArray(kLargestSettingsFile, ';'));
        }
        const QByteArray before = Contents(m_path);

        SettingsStore store(m_path);
        Settings settings;
        // Set to something other than the default first, so that the comparison below fails if a
        // refused load leaves the caller's record alone. speed_cap is set to 1 further down for
        // the same reason.
        settings.IPPort = 7000;
        const SettingsLoad load = store.LoadSettings(settings);
        QCOMPARE(load.refused, m_path + ": " + reason);
        QVERIFY(!load.first_start);
        QVERIFY(load.reset.empty());
        QCOMPARE(settings, DefaultSettings());
        GamepadSettings gamepad;
        gamepad.speed_cap = 1;
        QVERIFY(store.LoadGamepadSettings(gamepad).empty());
        QCOMPARE(gamepad, DefaultGamepadSettings());
        // The store remembers the refusal, and later writes answer with the same text that the
        // load gave. A caller that ignored the load still learns the reason at its first save.
        QCOMPARE(store.WriteHue(200), StoreFailure(load.refused));
        QCOMPARE(store.SaveSettings(settings, FixedPosition(QPoint(5, 5))),
                 StoreFailure(load.refused));

        QCOMPARE(Contents(m_path), before);
        // The folder may hold nothing new either, so a refused write must not leave a temporary or
        // backup file beside the path.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Talvero.conf"});
        if (kind == "directory") {
            QVERIFY(QDir(m_path).isEmpty());
        }
    }

    void a_write_that_fails_changes_nothing_data() {
        QTest::addColumn<bool>("read_only");  // else the folder is replaced by a file
        QTest::addColumn<QString>("reason");
        QTest::newRow("the folder replaced by a file") << false << "not a directory";
        QTest::newRow("a read-only folder") << true << "permission denied";
    }

    // A write that fails says why in the system's words and leaves the file as it was; nothing
    // of it is kept to be written by a later write. A write of what the store already holds
    // writes nothing, and so cannot fail.
    void a_write_that_fails_changes_nothing() {
        QFETCH(bool, read_only);
        QFETCH(QString, reason);
        // Root is not bound by the permission bits, so for root the writes would succeed and the
        // expected failure would not come. The other row does not depend on permissions and runs
        // for any user.
        if (read_only && geteuid() == 0) {
            QSKIP("root writes into a read-only folder");
        }
        // A home of its own, because the test locks or renames the settings folder. A check that
        // fails half-way then leaves m_dir usable for the tests that follow.
        QTemporaryDir home;
        const QString folder = home.filePath("Ostrevan");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/Talvero.conf";
        SettingsStore store(path);
        Settings settings;
        QVERIFY(store.LoadSettings(settings).first_start);
        GamepadSettings gamepad;
        // A store without a gamepad group gets the gamepad defaults written when they are loaded.
        // Doing that now, while the folder still works, puts them into the bytes taken as the
        // state before the failure.
        store.LoadGamepadSettings(gamepad);
        const QByteArray before = Contents(path);
        QVERIFY(!before.isEmpty());

        const QFile::Permissions permissions = QFile::permissions(folder);
        if (read_only) {
            // The owner can still enter the folder and read the file, but cannot create, rename or
            // delete anything in it. The old permissions are put back later, both for the last
            // write and so that the temporary folder can be cleared away.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(QDir(home.path()).rename("Ostrevan", "away"));
            WriteContents(folder, "a file where the folder was\n");
        }
        const StoreFailure failed = path + ": " + reason;
        // Both calls pass what the file already holds, the position included, and so succeed
        // although the folder cannot be written at this point. The calls after them each bring
        // something new and must fail.
        QCOMPARE(store.WriteHue(settings.Hue), StoreFailure());
        QCOMPARE(store.SaveSettings(settings, FixedPosition(QPoint(settings.Left, settings.Top))),
                 StoreFailure());
        Settings edited = settings;
        edited.IPPort = 7100;
        edited.ComDevice = "/dev/ttyUSB1";
        QCOMPARE(store.SaveSettings(edited, FixedPosition(QPoint(300, 200))), failed);
        QCOMPARE(store.SaveWindowPosition(FixedPosition(QPoint(310, 210))), failed);
        QCOMPARE(store.WriteHue(90), failed);
        QCOMPARE(store.WriteMonitorGeometry("geometry"), failed);

        if (read_only) {
            QVERIFY(QFile::setPermissions(folder, permissions));
        } else {
            QVERIFY(QFile::remove(folder));
            QVERIFY(QDir(home.path()).rename("away", "Ostrevan"));
        }
        QCOMPARE(Contents(path), before);
        // The next write that works carries the position the exit could not write, and nothing
        // of the failed Save.
        QCOMPARE(store.WriteHue(95), StoreFailure());
        SettingsStore fresh(path);
        Settings reloaded;
        QVERIFY(fresh.LoadSettings(reloaded).reset.empty());
        QCOMPARE(int(reloaded.Hue), 95);
        // The two failed positions differ so that their source can be told apart: 300, 200 came
        // with the failed Save and must be gone, while 310, 210 came from SaveWindowPosition and
        // is written along with the hue. Hue 95 likewise replaces the 90 that failed.
        QCOMPARE(QPoint(reloaded.Left, reloaded.Top), QPoint(310, 210));
        QCOMPARE(reloaded.IPPort, settings.IPPort);
        QCOMPARE(reloaded.ComDevice, QString());
        QVERIFY(fresh.ReadMonitorGeometry().isEmpty());
    }

    void save_writes_all_but_hue_and_takes_the_window_position() {
        SeedDefaults();
        // The file holds 123 and the record is given 10 before the save. Reading back 123 shows
        // that SaveSettings leaves the hue to WriteHue; a save that wrote the whole record would
        // undo a hue stored in the meantime.
        Put("Hue", 123);
        Settings settings;
        QVERIFY(SettingsStore(m_path).LoadSettings(settings).reset.empty());
        settings.IPAddress[1] = InetAddr(QStringLiteral("127.0.0.2"));
        settings.StringNum[1] = QStringLiteral("3,5,7-10");
        settings.IPMask = InetAddr(QStringLiteral("255.0.0.0"));
        settings.IPPort = 7000;
        settings.BaudRate = 9600;
        settings.ComPort = 3;
        settings.FlagCom = 1;
        settings.FlagLan = 0;
        settings.Hue = 10;

        // This store has not loaded anything before it saves, so a save may not depend on an
        // earlier load. The position comes from the source and not from settings.Left and
        // settings.Top, which still hold the defaults.
        SettingsStore(m_path).SaveSettings(settings, FixedPosition(QPoint(-1200, 40)));

        Settings reloaded;
        QVERIFY(SettingsStore(m_path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded.IPAddress[1], settings.IPAddress[1]);
        QCOMPARE(reloaded.StringNum[1], settings.StringNum[1]);
        QCOMPARE(reloaded.IPMask, settings.IPMask);
        QCOMPARE(reloaded.IPPort, 7000);
        QCOMPARE(reloaded.BaudRate, 9600);
        QCOMPARE(reloaded.ComPort, 3);
        QCOMPARE(reloaded.FlagCom, 1);
        QCOMPARE(reloaded.FlagLan, 0);
        QCOMPARE(reloaded.Left, -1200);
        QCOMPARE(reloaded.Top, 40);
        QCOMPARE(reloaded.Hue, std::uint8_t{123});
        // Array index 1 belongs to the name StringNum2: the first entry has no number in its name
        // and the others count from 2.
        QCOMPARE(Stored("StringNum2").toString(), QStringLiteral("3,5,7-10"));
    }

    void position_is_written_only_with_a_main_window() {
        SeedDefaults();
        SettingsStore store(m_path);
        // Stored opens a new copy of the file each time, so these checks see what is on disk after
        // each call, while one store object stays in use throughout.
        store.SaveWindowPosition(FixedPosition(std::nullopt));
        QCOMPARE(Stored("Left").toString(), QStringLiteral("1"));
        store.SaveWindowPosition(FixedPosition(QPoint(300, 200)));
        QCOMPARE(Stored("Left").toString(), QStringLiteral("300"));
        QCOMPARE(Stored("Top").toString(), QStringLiteral("200"));
        store.WriteHue(77);
        QCOMPARE(Stored("Hue").toString(), QStringLiteral("77"));
    }

    void serial_device_is_optional() {
        SeedDefaults();
        Settings settings;
        QVERIFY(SettingsStore(m_path).LoadSettings(settings).reset.empty());
        QCOMPARE(settings.ComDevice, QString());
        settings.ComDevice = QStringLiteral("/dev/ttyUSB0");
        SettingsStore(m_path).SaveSettings(settings, FixedPosition(std::nullopt));
        Settings reloaded;
        QVERIFY(SettingsStore(m_path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded.ComDevice, QStringLiteral("/dev/ttyUSB0"));
    }

    // Pelco-P with the site's address base round-trips; a base of 0 is not stored, and one that
    // cannot be read is reported and taken as 0.
    void protocol_and_pelco_p_address_base() {
        SeedDefaults();
        Settings settings;
        QVERIFY(SettingsStore(m_path).LoadSettings(settings).reset.empty());
        settings.Protocol = 1;
        settings.PelcoPAddressBase = 1;
        SettingsStore(m_path).SaveSettings(settings, FixedPosition(std::nullopt));
        QCOMPARE(Stored("Protocol").toString(), "1");
        QCOMPARE(Stored("PelcoPAddressBase").toString(), "1");
        Settings reloaded;
        QVERIFY(SettingsStore(m_path).LoadSettings(reloaded).reset.empty());
        QCOMPARE(reloaded, settings);

        // Going back to 0 has to take the name out of the file. If the save just skipped it, the
        // old 1 would remain and be loaded at the next start.
        reloaded.PelcoPAddressBase = 0;
        SettingsStore(m_path).SaveSettings(reloaded, FixedPosition(std::nullopt));
        QVERIFY(!Stored("PelcoPAddressBase").isValid());

        // One text that is no number, one number just above 255 and one just below 0. The reset
        // removes the name, as 0 is not stored, so each turn has to put its bad value in anew.
        for (const char* unreadable : {"x", "256", "-1"}) {
            Put("PelcoPAddressBase", unreadable);
            Settings damaged;
            const SettingsLoad load = SettingsStore(m_path).LoadSettings(damaged);
            QCOMPARE(load.reset, (std::vector<ResetValue>{{"PelcoPAddressBase", "0"}}));
            QCOMPARE(damaged.PelcoPAddressBase, 0);
            QVERIFY(!Stored("PelcoPAddressBase").isValid());
        }
    }

    // A store from before the gamepad has no group: the defaults, quietly, and written out so
    // that the file shows what can be set.
    void gamepad_group_missing_takes_the_defaults() {
        SeedDefaults();
        GamepadSettings gamepad;
        gamepad.speed_cap = 1;
        QVERIFY(SettingsStore(m_path).LoadGamepadSettings(gamepad).empty());
        QCOMPARE(gamepad, DefaultGamepadSettings());
        const std::unique_ptr<QSettings> reader = Reader();
        const QSettings& raw = *reader;
        QCOMPARE(raw.value("Gamepad/Deadzone").toString(), "15");
        QCOMPARE(raw.value("Gamepad/Curve").toString(), "2");
        QCOMPARE(raw.value("Gamepad/A").toString(), "Preset 1");
        QCOMPARE(raw.value("Gamepad/Back").toString(), "HoldToSet");
        QCOMPARE(raw.value("Gamepad/DpadUp").toString(), "None");
    }

    // Values that load are kept; one that cannot be read is named, takes its default and has
    // it written back.
    void gamepad_values_load_or_are_reset() {
        // Goes to Look directly because Put writes under Settings/. There is no file yet at this
        // point, so the copy starts empty and m_path is created with these nine values alone. The
        // gamepad values not set here take their defaults without being named, unlike a missing
        // Top.
        Look([](QSettings& raw) {
            raw.setValue("Gamepad/Enabled", "0");
            raw.setValue("Gamepad/Deadzone", "8");
            raw.setValue("Gamepad/Curve", "1.5");
            raw.setValue("Gamepad/SpeedCap", "91");
            raw.setValue("Gamepad/InvertTilt", "1");
            raw.setValue("Gamepad/X", "Preset 200");
            raw.setValue("Gamepad/DpadUp", "ZoomTele");
            raw.setValue("Gamepad/Start", "Jump");
            raw.setValue("Gamepad/B", "Preset 256");
            return QVariant();
        });
        GamepadSettings gamepad;
        const std::vector<ResetValue> reset = SettingsStore(m_path).LoadGamepadSettings(gamepad);
        // The order is the store's own and neither that of the file nor of the alphabet: SpeedCap
        // comes before the buttons, and B before Start. Preset 200 is kept while Preset 256 is
        // refused, and B falls back to its own default, Preset 2.
        QCOMPARE(reset, (std::vector<ResetValue>{{"Gamepad/SpeedCap", "63"},
                                                 {"Gamepad/B", "Preset 2"},
                                                 {"Gamepad/Start", "Menu"}}));
        GamepadSettings expected = DefaultGamepadSettings();
        expected.enabled = false;
        expected.deadzone_percent = 8;
        expected.curve = 1.5;
        expected.invert_tilt = true;
        expected.ActionOf(PadButton::X) = {PadAction::Kind::Preset, 200};
        // An action without a preset carries the number 0, and the comparison includes it, so a
        // parser that left another number there would fail here.
        expected.ActionOf(PadButton::DpadUp) = {PadAction::Kind::ZoomTele, 0};
        QCOMPARE(gamepad, expected);
        GamepadSettings again;
        QVERIFY(SettingsStore(m_path).LoadGamepadSettings(again).empty());
        QCOMPARE(again, expected);
    }
};

// Starts without the GUI application object, so the tests need no display. The moc file is
// included below because a class with Q_OBJECT that is defined in a source file needs its
// generated code in the same file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
