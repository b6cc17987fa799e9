/*
 * Turns the settings file into a checked SiteSettings, or into one text saying what is wrong.
 * ReadSiteSettings gets the bytes through SettingsFile, writes them to a temporary copy and lets
 * QSettings parse that; ReadGroups then takes the values one by one and returns at the first bad
 * one, with its group and mostly its key in front. The broker password comes last, from a file
 * beside the settings. SiteCameras is a separate step: it takes the parsed camera list and works
 * out the cameras when that list is empty.
 */
#include "site_settings.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "intent.h"
#include "links/address_list.h"
#include "log_categories.h"
#include "settings/settings_file.h"
#include "site_topics.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// An idle time the operator can type: a tenth of a second to a day.
constexpr double kShortestIdleSeconds = 0.1;
// Both limits are themselves accepted, and the refusal text in ReadGroups spells them out as
// numbers, so the two must change together.
constexpr double kLongestIdleSeconds = 86400.0;

// A value as text; a hand-typed list ("1,3,5") comes back from the INI reader as a list.
QString TextOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) {
        // The INI reader splits an unquoted value at its commas, and toString() on such a list
        // gives an empty text, so without this join "1,3,5" would look like a key left out.
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString().trimmed();
}

// systemd's StateDirectory= for a service; otherwise the user's state folder, per site.
QString DefaultStateFolder(const QString& site) {
    // STATE_DIRECTORY may name several folders separated by colons; the first one counts.
    // "/var/lib/a:/var/lib/b" with site "hall" gives /var/lib/a/hall.
    const QString service = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    if (!service.isEmpty()) {
        return QDir(service).filePath(site);
    }
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty()) {
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    }
    return QDir(base).filePath(QStringLiteral("talvero-site/%1").arg(site));
}

// Expects ini to stand at its root. An early return leaves a group open, which does not matter as
// the caller drops ini right after.
std::variant<SiteSettings, QString> ReadGroups(QSettings& ini, const QString& settings_path) {
    SiteSettings site;
    ini.beginGroup(QStringLiteral("Site"));
    const QString broker_text = TextOf(ini.value(QStringLiteral("Broker")));
    if (broker_text.isEmpty()) {
        return QStringLiteral("[Site] Broker is missing (mqtt://HOST:PORT)");
    }
    const auto broker = ParseBrokerUrl(broker_text);
    if (const QString* problem = std::get_if<QString>(&broker)) {
        return QStringLiteral("[Site] Broker: %1").arg(*problem);
    }
    site.broker = std::get<BrokerUrl>(broker);
    site.name = TextOf(ini.value(QStringLiteral("Name")));
    // Checked before the state folder is worked out, since the name becomes a level there as well
    // as in the topics, and a "/" in it would split both.
    if (const std::optional<QString> problem = TopicNameProblem(site.name)) {
        return QStringLiteral("[Site] Name: %1").arg(*problem);
    }
    site.user = TextOf(ini.value(QStringLiteral("User")));
    site.ca_file = TextOf(ini.value(QStringLiteral("CaFile")));
    // Without TLS the CA file is kept as written and not looked at, so a plain mqtt broker needs
    // none.
    if (site.broker.tls && !QFileInfo(site.ca_file).isReadable()) {
        return QStringLiteral(
                   "[Site] CaFile: mqtts needs the broker's CA file (\"%1\" cannot be "
                   "read)")
            .arg(site.ca_file);
    }
    const QString idle = TextOf(ini.value(QStringLiteral("IdleRelease")));
    // A key left out or left blank keeps kDefaultIdleRelease from the struct.
    if (!idle.isEmpty()) {
        bool number = false;
        const double seconds = idle.toDouble(&number);
        if (!number || seconds < kShortestIdleSeconds || seconds > kLongestIdleSeconds) {
            return QStringLiteral("[Site] IdleRelease: \"%1\" is not 0.1 to 86400 seconds")
                .arg(idle);
        }
        // Fractions of a second survive: "2.5" becomes 2500 ms. Rounding, unlike a cast, does not
        // lose a millisecond when the product falls just below a whole number.
        site.idle_release = std::chrono::milliseconds(std::lround(seconds * 1000.0));
    }
    site.state_folder = TextOf(ini.value(QStringLiteral("State")));
    if (site.state_folder.isEmpty()) {
        site.state_folder = DefaultStateFolder(site.name);
    }
    const QString cameras = TextOf(ini.value(QStringLiteral("Cameras")));
    // Left out, the set stays empty, which SiteCameras reads as "work them out from the settings".
    if (!cameras.isEmpty()) {
        const auto listed = ParseCameraList(cameras);
        if (const QString* problem = std::get_if<QString>(&listed)) {
            return QStringLiteral("[Site] Cameras: %1").arg(*problem);
        }
        site.cameras = std::get<std::set<int>>(listed);
    }
    ini.endGroup();

    ini.beginGroup(QStringLiteral("Desks"));
    std::map<QString, DeskRights> desks;
    // Each key of this group is itself a desk's name, so it passes the same check as the site's
    // name before its value is read as rights.
    for (const QString& desk : ini.childKeys()) {
        if (const std::optional<QString> problem = TopicNameProblem(desk)) {
            return QStringLiteral("[Desks] %1").arg(*problem);
        }
        const auto rights = ParseDeskRights(TextOf(ini.value(desk)));
        if (const QString* problem = std::get_if<QString>(&rights)) {
            return QStringLiteral("[Desks] %1: %2").arg(desk, *problem);
        }
        desks[desk] = std::get<DeskRights>(rights);
    }
    ini.endGroup();
    site.desks = DeskTable(std::move(desks));

    if (!site.user.isEmpty()) {
        // Built from the path the operator gave, not from ini's own file name: ini reads a
        // temporary copy, and no password lies beside that.
        const SecretRead password = ReadSecretFile(SitePasswordPath(settings_path));
        if (!password.error.isEmpty()) {
            return QStringLiteral("[Site] User %1 needs its broker password: %2")
                .arg(site.user, password.error);
        }
        site.password = password.secret;
    }
    return site;
}

}  // namespace

std::variant<SiteSettings, QString> ReadSiteSettings(const QString& settings_path) {
    // Read as the settings store reads: never through QSettings at the path itself.
    const SettingsFileRead read = SettingsFile(settings_path).Read();
    if (read.state == SettingsFileRead::State::Refused) {
        return read.reason;
    }
    if (read.state == SettingsFileRead::State::Absent) {
        return QStringLiteral("%1: no such file").arg(settings_path);
    }
    // Declared before ini so that it is destroyed after it: the folder and the copy are removed
    // only once QSettings is done. The result holds values of its own and does not need the copy.
    QTemporaryDir copy;
    QFile file(copy.filePath(QStringLiteral("site.conf")));
    if (!copy.isValid() || !file.open(QIODevice::WriteOnly) || file.write(read.bytes) < 0) {
        return QStringLiteral("%1: cannot be read (%2)").arg(settings_path, file.errorString());
    }
    // Flushes the buffered bytes to disk; QSettings opens the copy by name and could otherwise
    // find it empty or cut short.
    file.close();
    QSettings ini(file.fileName(), QSettings::IniFormat);
    return ReadGroups(ini, settings_path);
}

QString SiteMotionRecordPath(const SiteSettings& site) {
    return QDir(site.state_folder).filePath(QStringLiteral("moving.json"));
}

QString SitePasswordPath(const QString& settings_path) {
    return QFileInfo(settings_path).dir().filePath(QStringLiteral("Talvero-site-password"));
}

// Fills either secret or error and leaves the other empty, so a caller can decide by testing error
// alone.
SecretRead ReadSecretFile(const QString& path) {
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("%1: %2").arg(path, file.errorString())};
    }
    // One bit for the group or others is enough: 0640 is warned about and set to 0600, while 0400
    // passes unchanged. Either way the secret is still read.
    if ((file.permissions() & kOthers) != QFileDevice::Permissions()) {
        qCWarning(SiteLogCategory).noquote()
            << path << "was open to others: closed to all but its owner";
        file.setPermissions(kOwnerOnly);
    }
    // Trimming drops the newline an editor leaves at the end; a file of nothing but white space
    // therefore counts as empty.
    const QString secret = QString::fromUtf8(file.readAll()).trimmed();
    if (secret.isEmpty()) {
        return {{}, QStringLiteral("%1 is empty").arg(path)};
    }
    return {secret, {}};
}

std::set<int> SiteCameras(const Settings& settings, const std::set<int>& listed) {
    // A list given replaces the derived cameras and is not merged with them, so a camera with a
    // row but not listed is not the site's.
    if (!listed.empty()) {
        return listed;
    }
    std::set<int> cameras;
    for (const auto& [camera, row] : settings.CameraRows) {
        cameras.insert(camera);
    }
    // A serial line has no list of who is on it, so every address counts as present. Rows inserted
    // above stay, including any numbered beyond the address range.
    if (SerialIsTheOnlyLink(settings)) {
        for (int camera = 1; camera <= kHighestDeviceAddress; ++camera) {
            cameras.insert(camera);
        }
    } else if (settings.FlagLan != 0) {
        // The table is indexed by camera number, and kNoEndpoint marks an address no endpoint
        // serves. With neither a lone serial link nor the network on, only the rows remain.
        const EndpointTable table = BuildAddressTable(settings);
        for (int camera = 1; camera <= kHighestDeviceAddress; ++camera) {
            if (table[static_cast<std::size_t>(camera)] != kNoEndpoint) {
                cameras.insert(camera);
            }
        }
    }
    return cameras;
}

// "1-3,12" gives 1, 2, 3 and 12. One bad item refuses the whole text, and an empty item is bad, so
// "1,,3" and an empty text are refused too.
std::variant<std::set<int>, QString> ParseCameraList(const QString& text) {
    std::set<int> cameras;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QStringList ends = item.trimmed().split(QLatin1Char('-'));
        bool first_ok = false;
        bool last_ok = false;
        const int first = ends.first().toInt(&first_ok);
        const int last = ends.size() == 2 ? ends[1].toInt(&last_ok) : first;
        // A single number is a range of one: "5" has first and last 5, and its last end is as
        // valid as its first.
        last_ok = ends.size() == 2 ? last_ok : first_ok;
        // With first at least 1, last at most the highest camera and first not above last, both
        // ends are in range. "8-1" and "1-2-3" fail here, as does "-5", which splits into an empty
        // first end and 5.
        if (ends.size() > 2 || !first_ok || !last_ok || first < 1 || last > kHighestSiteCamera ||
            first > last) {
            return QStringLiteral("\"%1\" is not a camera 1-%2 or a range A-B of them")
                .arg(item.trimmed())
                .arg(kHighestSiteCamera);
        }
        // Overlapping items merge in the set: "1-3,2-4" gives 1 to 4.
        for (int camera = first; camera <= last; ++camera) {
            cameras.insert(camera);
        }
    }
    return cameras;
}
