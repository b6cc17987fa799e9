#include "settings/settings_store.h"

#include <functional>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "settings/ini_typed_values.h"
#include "settings/private_copy_folder.h"
#include "settings/stored_values.h"

namespace {

// The group of the camera rows, with its separator: "Cameras/12" is camera 12's row.
constexpr char kCamerasGroup[] = "Cameras/";

// The camera rows of a file's bytes, as typed.
std::map<QString, QString> TypedRows(const QByteArray& ini) {
    return TypedValues(ini, QStringLiteral("Cameras"));
}

QString Key(const char* name) {
    return QStringLiteral("Settings/") + QLatin1String(name);
}

// An INI file gives every value back as text; the registry gives a DWORD. Both pass through
// text here; a text that is not a whole number reads as nothing.
std::optional<std::int32_t> WholeNumber(const QVariant& value) {
    bool ok = false;
    const qlonglong number = value.toString().trimmed().toLongLong(&ok, 10);
    if (!ok || value.typeId() == QMetaType::QStringList ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    // A DWORD above the signed range reads back as the negative number with the same bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

// A stored value as text, or nothing when it is of a kind no text is stored as. An INI file
// gives text back as a string, as a list when it has unquoted commas (a hand edit), with
// "@String(...)" items when Qt had to mark one (an item holding a NUL), or as bytes for
// "@ByteArray(...)"; the registry gives a DWORD as a number. An "@Rect(...)" or "@Variant(...)"
// of anything else is no text, however it converts.
std::optional<QString> StoredText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toString();
        case QMetaType::QStringList:
            // Joined again, the list is the text that was written.
            return value.toStringList().join(QLatin1Char(','));
        case QMetaType::QVariantList: {
            QStringList items;
            for (const QVariant& item : value.toList()) {
                if (item.typeId() != QMetaType::QString) {
                    return std::nullopt;
                }
                items << item.toString();
            }
            return items.join(QLatin1Char(','));
        }
        default:
            return std::nullopt;
    }
}

// Whether the store already holds the value a change would write. INI values come back as
// text, so the text forms are compared; bytes are compared as bytes.
bool SameAsStored(const QVariant& stored, const QVariant& wanted) {
    if (wanted.typeId() == QMetaType::QByteArray) {
        return stored.typeId() == QMetaType::QByteArray &&
               stored.toByteArray() == wanted.toByteArray();
    }
    const std::optional<QString> text = StoredText(stored);
    return text && *text == wanted.toString();
}

}  // namespace

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// Where QSettings keeps the user's native store on this platform: an INI file.
SettingsStore::SettingsStore()
    : SettingsStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                    QStringLiteral("/Ostrevan/Talvero.conf")) {}
#else
SettingsStore::SettingsStore()
    : m_view(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                         QStringLiteral("Ostrevan"), QStringLiteral("Talvero"))) {}
#endif

SettingsStore::SettingsStore(const QString& ini_path)
    : m_file(SettingsFile(ini_path)), m_copies(std::make_unique<PrivateCopyFolder>()) {
    const SettingsFileRead read = m_file->Read();
    if (read.state == SettingsFileRead::State::Refused) {
        m_refused = read.reason;
    } else if (!m_copies->IsValid()) {
        m_refused = QStringLiteral("no private copy can be made (%1)").arg(m_copies->ErrorString());
    } else {
        ReplaceView(OpenCopy(read.bytes), read.bytes);
        if (!m_view) {
            m_refused = QStringLiteral("no private copy can be made in %1").arg(m_copies->Path());
        }
    }
    if (!m_refused.isEmpty()) {
        // Reads find nothing and every value takes its default.
        m_view.reset();
        m_copies.reset();
    }
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::Location() const {
    return m_file ? QDir::toNativeSeparators(m_file->Path()) : m_view->fileName();
}

std::unique_ptr<QSettings> SettingsStore::OpenCopy(const QByteArray& bytes) {
    // A new name each time: QSettings caches what it read by file name and would take a copy
    // with the same size and time for the one it already knows.
    QFile copy(m_copies->FilePath(QStringLiteral("copy-%1.conf").arg(++m_copy_count)));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush()) {
        return nullptr;
    }
    copy.close();
    return std::make_unique<QSettings>(copy.fileName(), QSettings::IniFormat);
}

void SettingsStore::ReplaceView(std::unique_ptr<QSettings> view, const QByteArray& bytes) {
    const QString old_copy = m_view ? m_view->fileName() : QString();
    m_view = std::move(view);
    m_typed_rows = TypedRows(bytes);
    if (!old_copy.isEmpty()) {
        QFile::remove(old_copy);
    }
}

std::optional<QString> SettingsStore::ReadRowText(const QString& key) const {
    if (const auto typed = m_typed_rows.find(key); m_file && typed != m_typed_rows.end()) {
        return typed->second;
    }
    return ReadText(key);
}

std::optional<QString> SettingsStore::ReadText(const QString& key) const {
    if (!m_view) {
        return std::nullopt;
    }
    return StoredText(m_view->value(key));
}

bool SettingsStore::ReadValue(const StoredValue& value, Settings& settings) const {
    if (value.kind == StoredKind::Number) {
        const QVariant stored = m_view ? m_view->value(Key(value.name)) : QVariant();
        const std::optional<std::int32_t> number =
            stored.isValid() ? WholeNumber(stored) : std::nullopt;
        if (!number || *number == value.missing_number || *number < value.lowest ||
            *number > value.highest) {
            return false;
        }
        value.set_number(settings, *number);
        return true;
    }
    const std::optional<QString> text = ReadText(Key(value.name));
    const bool missing =
        !text || (value.kind == StoredKind::Address ? text->isEmpty()
                                                    : *text == QLatin1String(kMissingList));
    if (missing) {
        return false;
    }
    value.set_text(settings, *text);
    return true;
}

SettingsStore::Change SettingsStore::ValueChange(const StoredValue& value,
                                                 const Settings& settings) {
    if (value.kind == StoredKind::Number) {
        return {Key(value.name), value.number(settings)};
    }
    return {Key(value.name), value.text(settings)};
}

SettingsLoad SettingsStore::LoadSettings(Settings& settings) {
    SettingsLoad load;
    if (!m_refused.isEmpty()) {
        settings = DefaultSettings();
        load.refused = QStringLiteral("%1: %2").arg(Location(), m_refused);
        return load;
    }
    std::vector<const StoredValue*> replaced;
    for (const StoredValue& value : StoredValues()) {
        if (!ReadValue(value, settings)) {
            SetToDefault(settings, value);
            replaced.push_back(&value);
        }
    }
    const bool device_read = ReadComDevice(settings);
    const bool base_read = ReadAddressBase(settings);
    const std::vector<QString> unread_rows = ReadCameraRows(settings);

    load.first_start = replaced.size() == StoredValues().size();
    std::vector<Change> changes;
    for (const StoredValue* value : replaced) {
        changes.push_back(ValueChange(*value, settings));
        if (!load.first_start) {
            load.reset.push_back({QLatin1String(value->name), value->DefaultText()});
        }
    }
    if (!device_read) {
        changes.push_back({Key(kComDeviceName), {}});
        load.reset.push_back({QLatin1String(kComDeviceName), QString()});
    }
    if (!base_read) {
        changes.push_back({Key(kAddressBaseName), {}});
        load.reset.push_back({QLatin1String(kAddressBaseName), QStringLiteral("0")});
    }
    for (const QString& row : unread_rows) {
        load.reset.push_back({row, QStringLiteral("not used")});
    }
    // Only tidies the file: the record holds the defaults either way, and a failure is logged.
    Commit(changes);
    return load;
}

bool SettingsStore::ReadComDevice(Settings& settings) const {
    settings.ComDevice.clear();
    if (!m_view || !m_view->contains(Key(kComDeviceName))) {
        return true;
    }
    const std::optional<QString> device = ReadText(Key(kComDeviceName));
    settings.ComDevice = device.value_or(QString());
    return device.has_value();
}

std::optional<std::pair<int, CameraRow>> SettingsStore::ReadCameraRow(const QString& key) const {
    bool is_number = false;
    const int camera = key.mid(QLatin1String(kCamerasGroup).size()).toInt(&is_number);
    const std::optional<QString> text = ReadRowText(key);
    const std::optional<CameraRow> row = text ? ParseCameraRow(*text) : std::nullopt;
    if (!is_number || camera < 1 || camera > kHighestRowCamera || !row) {
        return std::nullopt;
    }
    return std::pair{camera, *row};
}

QStringList SettingsStore::CameraRowKeys() const {
    QStringList keys;
    if (m_view) {
        for (const QString& key : m_view->allKeys()) {
            if (key.startsWith(QLatin1String(kCamerasGroup))) {
                keys << key;
            }
        }
    }
    return keys;
}

std::vector<QString> SettingsStore::ReadCameraRows(Settings& settings) const {
    settings.CameraRows.clear();
    std::vector<QString> unread;
    for (const QString& key : CameraRowKeys()) {
        const std::optional<std::pair<int, CameraRow>> row = ReadCameraRow(key);
        if (!row) {
            unread.push_back(key);
            continue;
        }
        settings.CameraRows[row->first] = row->second;
    }
    return unread;
}

StoreFailure SettingsStore::SaveCameraRows(const std::map<int, CameraRow>& rows) {
    std::vector<Change> changes;
    for (const QString& key : CameraRowKeys()) {
        const std::optional<std::pair<int, CameraRow>> row = ReadCameraRow(key);
        if (row && !rows.contains(row->first)) {
            changes.push_back({key, {}});
        }
    }
    for (const auto& [camera, row] : rows) {
        const QString key = QLatin1String(kCamerasGroup) + QString::number(camera);
        const std::optional<std::pair<int, CameraRow>> stored = ReadCameraRow(key);
        if (!stored || stored->second != row) {
            changes.push_back({key, CameraRowText(row)});
        }
    }
    return Commit(changes);
}

bool SettingsStore::ReadAddressBase(Settings& settings) const {
    settings.PelcoPAddressBase = 0;
    if (!m_view || !m_view->contains(Key(kAddressBaseName))) {
        return true;
    }
    const std::optional<std::int32_t> base = WholeNumber(m_view->value(Key(kAddressBaseName)));
    if (!base || *base < 0 || *base > 255) {
        return false;
    }
    settings.PelcoPAddressBase = *base;
    return true;
}

void SettingsStore::WriteAddressBase(const Settings& settings, std::vector<Change>& changes) const {
    changes.push_back({Key(kAddressBaseName), settings.PelcoPAddressBase == 0
                                                  ? QVariant()
                                                  : QVariant(settings.PelcoPAddressBase)});
}

StoreFailure SettingsStore::WriteDefaultSettings(Settings& settings) {
    settings = DefaultSettings();
    std::vector<Change> changes;
    for (const StoredValue& value : StoredValues()) {
        changes.push_back(ValueChange(value, settings));
    }
    changes.push_back({Key(kComDeviceName), {}});
    changes.push_back({Key(kAddressBaseName), {}});
    return Commit(changes);
}

StoreFailure SettingsStore::SaveSettings(const Settings& settings,
                                         const WindowPositionSource& window) {
    std::vector<Change> changes;
    for (const StoredValue& value : StoredValues()) {
        if (!value.window_value) {
            changes.push_back(ValueChange(value, settings));
        }
    }
    changes.push_back({Key(kComDeviceName),
                       settings.ComDevice.isEmpty() ? QVariant() : QVariant(settings.ComDevice)});
    WriteAddressBase(settings, changes);
    PositionChanges(window.MainWindowPosition(), changes);
    return Commit(changes);
}

StoreFailure SettingsStore::SaveWindowPosition(const WindowPositionSource& window) {
    const std::optional<QPoint> position = window.MainWindowPosition();
    std::vector<Change> changes;
    PositionChanges(position, changes);
    StoreFailure failure = Commit(changes);
    m_unsaved_position = failure ? position : std::nullopt;
    return failure;
}

void SettingsStore::PositionChanges(std::optional<QPoint> position, std::vector<Change>& changes) {
    if (position) {
        changes.push_back({Key(kLeftName), position->x()});
        changes.push_back({Key(kTopName), position->y()});
    }
}

StoreFailure SettingsStore::WriteHue(std::uint8_t hue) {
    std::vector<Change> changes{{Key(kHueName), int{hue}}};
    PositionChanges(m_unsaved_position, changes);
    StoreFailure failure = Commit(changes);
    if (!failure) {
        m_unsaved_position.reset();
    }
    return failure;
}

std::vector<ResetValue> SettingsStore::LoadGamepadSettings(GamepadSettings& gamepad) {
    gamepad = DefaultGamepadSettings();
    if (!m_refused.isEmpty()) {
        return {};
    }
    const GamepadSettings defaults = gamepad;
    std::vector<ResetValue> reset;
    std::vector<Change> changes;
    for (const GamepadValue& value : GamepadValues()) {
        const QString key = QStringLiteral("Gamepad/") + value.name;
        // Present but of another kind ("@Invalid()", "@Rect(...)") counts as unreadable, not as
        // missing: the operator put something there and is told it was replaced.
        const bool present = m_view->contains(key);
        const std::optional<QString> stored = StoredText(m_view->value(key));
        if (stored && value.read(gamepad, *stored, value.index)) {
            continue;
        }
        if (present) {
            reset.push_back({key, value.default_text});
        }
        changes.push_back({key, value.write(defaults, value.index)});
    }
    Commit(changes);
    std::vector<ResetValue> pads_reset;
    ReadPadMappings(ReadTexts(kGamepadPadsGroup), gamepad, pads_reset);
    if (!pads_reset.empty()) {
        WriteTexts(kGamepadPadsGroup, PadMappingTexts(gamepad));
        reset.insert(reset.end(), pads_reset.begin(), pads_reset.end());
    }
    return reset;
}

StoreFailure SettingsStore::SaveGamepadSettings(const GamepadSettings& gamepad) {
    std::vector<Change> changes;
    for (const GamepadValue& value : GamepadValues()) {
        changes.push_back(
            {QStringLiteral("Gamepad/") + value.name, value.write(gamepad, value.index)});
    }
    if (StoreFailure failure = Commit(changes)) {
        return failure;
    }
    return WriteTexts(kGamepadPadsGroup, PadMappingTexts(gamepad));
}

std::vector<ResetValue> SettingsStore::LoadRemoteSettings(RemoteSettings& remote) {
    remote = RemoteSettings();
    if (!m_refused.isEmpty()) {
        return {};
    }
    const RemoteSettings defaults;
    std::vector<ResetValue> reset;
    const auto read = [&](const char* name, const QString& default_text,
                          const std::function<bool(const QString&)>& take) {
        const QString key = QStringLiteral("RemoteControl/") + QLatin1String(name);
        const std::optional<QString> stored = StoredText(m_view->value(key));
        if (!stored || !take(stored->trimmed().toLower())) {
            if (m_view->contains(key)) {
                reset.push_back({key, default_text});
            }
        }
    };
    const auto flag = [](bool& into) {
        return [&into](const QString& text) {
            const bool yes = text == QLatin1String("true");
            into = yes;
            return yes || text == QLatin1String("false");
        };
    };
    read("Enabled", QStringLiteral("false"), flag(remote.enabled));
    read("AllInterfaces", QStringLiteral("false"), flag(remote.all_interfaces));
    read("Port", QString::number(defaults.port), [&remote](const QString& text) {
        bool ok = false;
        const uint port = text.toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            return false;
        }
        remote.port = static_cast<std::uint16_t>(port);
        return true;
    });
    const auto names = [](QStringList& into) {
        return [&into](const QString& text) {
            into = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString& name : into) {
                name = name.trimmed();
            }
            return true;
        };
    };
    read("HostNames", QString(), names(remote.host_names));
    read("Origins", QString(), names(remote.origins));
    // Unlike the gamepad's, the group is not written while it is missing: the store changes only
    // once the operator has touched the remote control, or a value had to be replaced.
    if (!reset.empty()) {
        SaveRemoteSettings(remote);
    }
    return reset;
}

StoreFailure SettingsStore::SaveRemoteSettings(const RemoteSettings& remote) {
    const auto text = [](bool flag) {
        return flag ? QStringLiteral("true") : QStringLiteral("false");
    };
    return Commit({{QStringLiteral("RemoteControl/Enabled"), text(remote.enabled)},
                   {QStringLiteral("RemoteControl/Port"), QString::number(remote.port)},
                   {QStringLiteral("RemoteControl/AllInterfaces"), text(remote.all_interfaces)},
                   {QStringLiteral("RemoteControl/HostNames"), remote.host_names.join(',')},
                   {QStringLiteral("RemoteControl/Origins"), remote.origins.join(',')}});
}

SiteDeskSettings SettingsStore::LoadSiteDeskSettings() const {
    SiteDeskSettings site;
    if (!m_refused.isEmpty()) {
        return site;
    }
    const auto text = [this](const char* name) {
        return ReadText(QStringLiteral("Site/") + QLatin1String(name))
            .value_or(QString())
            .trimmed();
    };
    site.enabled = text("Enabled").toLower() == QLatin1String("true");
    site.broker = text("Broker");
    site.site = text("Name");
    site.desk = text("Desk");
    site.user = text("User");
    site.ca_file = text("CaFile");
    return site;
}

StoreFailure SettingsStore::SaveSiteDeskSettings(const SiteDeskSettings& site) {
    return Commit({{QStringLiteral("Site/Enabled"),
                    site.enabled ? QStringLiteral("true") : QStringLiteral("false")},
                   {QStringLiteral("Site/Broker"), site.broker},
                   {QStringLiteral("Site/Name"), site.site},
                   {QStringLiteral("Site/Desk"), site.desk},
                   {QStringLiteral("Site/User"), site.user},
                   {QStringLiteral("Site/CaFile"), site.ca_file}});
}

QString SettingsStore::Folder() const {
    if (m_file) {
        return QFileInfo(m_file->Path()).absolutePath();
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

std::map<QString, QString> SettingsStore::ReadTexts(const QString& group) const {
    std::map<QString, QString> texts;
    if (!m_view) {
        return texts;
    }
    const QString prefix = group + QLatin1Char('/');
    for (const QString& key : m_view->allKeys()) {
        if (key.startsWith(prefix)) {
            if (const std::optional<QString> text = StoredText(m_view->value(key))) {
                texts.emplace(key.mid(prefix.size()), *text);
            }
        }
    }
    return texts;
}

StoreFailure SettingsStore::WriteTexts(const QString& group,
                                       const std::map<QString, QString>& texts) {
    std::vector<Change> changes;
    const QString prefix = group + QLatin1Char('/');
    if (m_view) {
        for (const QString& key : m_view->allKeys()) {
            if (key.startsWith(prefix) && !texts.contains(key.mid(prefix.size()))) {
                changes.push_back({key, QVariant()});
            }
        }
    }
    for (const auto& [key, text] : texts) {
        changes.push_back({prefix + key, text});
    }
    return Commit(changes);
}

QByteArray SettingsStore::ReadMonitorGeometry() const {
    return m_view ? m_view->value(QStringLiteral("Monitor/Geometry")).toByteArray() : QByteArray();
}

StoreFailure SettingsStore::WriteMonitorGeometry(const QByteArray& geometry) {
    return Commit({{QStringLiteral("Monitor/Geometry"), geometry}});
}

bool SettingsStore::Unchanged(const std::vector<Change>& changes) const {
    if (!m_view) {
        return false;
    }
    for (const Change& change : changes) {
        // An "@Invalid()" line reads as no value but is there all the same.
        const bool same = change.value.isValid()
                              ? SameAsStored(m_view->value(change.key), change.value)
                              : !m_view->contains(change.key);
        if (!same) {
            return false;
        }
    }
    return true;
}

StoreFailure SettingsStore::Commit(const std::vector<Change>& changes) {
    if (changes.empty() || Unchanged(changes)) {
        return std::nullopt;
    }
    StoreFailure failure;
    if (!m_refused.isEmpty()) {
        failure = m_refused;
    } else if (!m_file) {
        failure = CommitToRegistry(changes);
    } else {
        std::unique_ptr<QSettings> written;
        QByteArray written_bytes;
        failure = m_file->Replace([&](const QByteArray& current) {
            // The file as it is now, so that what another program wrote since is kept.
            written = OpenCopy(current);
            if (!written) {
                return SettingsFileContents{
                    {}, QStringLiteral("no private copy can be made in %1").arg(m_copies->Path())};
            }
            // QSettings writes every value as it read it: a row typed with quotes of its own
            // would go back mangled. Each goes back in QSettings' escapes, so it reads the same.
            for (const auto& [key, typed] : TypedRows(current)) {
                if (written->value(key) != QVariant(typed)) {
                    written->setValue(key, typed);
                }
            }
            for (const Change& change : changes) {
                if (change.value.isValid()) {
                    written->setValue(change.key, change.value);
                } else {
                    written->remove(change.key);
                }
            }
            written->sync();
            QFile copy(written->fileName());
            if (written->status() == QSettings::AccessError || !copy.open(QIODevice::ReadOnly)) {
                return SettingsFileContents{
                    {},
                    QStringLiteral("the private copy %1 cannot be written").arg(copy.fileName())};
            }
            written_bytes = copy.readAll();
            return SettingsFileContents{written_bytes, {}};
        });
        if (!failure) {
            ReplaceView(std::move(written), written_bytes);
        } else if (written) {
            QFile::remove(written->fileName());
        }
    }
    if (!failure) {
        return std::nullopt;
    }
    const QString located = QStringLiteral("%1: %2").arg(Location(), *failure);
    qCWarning(SettingsLogCategory, "Cannot write %s", qUtf8Printable(located));
    return located;
}

StoreFailure SettingsStore::CommitToRegistry(const std::vector<Change>& changes) {
    std::vector<QVariant> before;
    for (const Change& change : changes) {
        before.push_back(m_view->value(change.key));
        if (change.value.isValid()) {
            m_view->setValue(change.key, change.value);
        } else {
            m_view->remove(change.key);
        }
    }
    m_view->sync();
    if (m_view->status() == QSettings::NoError) {
        return std::nullopt;
    }
    // The record and the registry must agree: what could not be written is taken back.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (before[i].isValid()) {
            m_view->setValue(changes[i].key, before[i]);
        } else {
            m_view->remove(changes[i].key);
        }
    }
    m_view->sync();
    return QStringLiteral("access denied");
}

QString ResetList(const std::vector<ResetValue>& reset) {
    QStringList lines;
    for (const ResetValue& value : reset) {
        lines << QStringLiteral("%1 = %2").arg(value.name, value.default_text);
    }
    return lines.join(QLatin1Char('\n'));
}
