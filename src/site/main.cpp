// talvero-site: the headless owner of a site's cameras, driven by desks over an MQTT broker.
#include <QCoreApplication>
#include <QTextStream>

#include "exit_signals.h"
#include "log_categories.h"
#include "settings/on_air_settings.h"
#include "settings/settings_store.h"
#include "site.h"
#include "site_settings.h"

namespace {

const char* const kUsage =
    "Usage: talvero-site --settings FILE\n"
    "Owns the cameras of FILE's [Settings] and [Cameras] groups and lets desks drive them\n"
    "through the MQTT broker of its [Site] group, by the priorities of its [Desks] group;\n"
    "the switcher's tally its [Tally] group names goes to every desk.\n"
    "Ends on SIGTERM, SIGINT or SIGHUP, with every camera stopped.\n";

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrevan"));
    QCoreApplication::setApplicationName(QStringLiteral("Talvero"));
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QLatin1String("--help"))) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (arguments.size() != 2 || arguments[0] != QLatin1String("--settings")) {
        err << "talvero-site: give --settings FILE\n" << kUsage;
        return 2;
    }
    const QString& path = arguments[1];
    const auto site_settings = ReadSiteSettings(path);
    if (const QString* problem = std::get_if<QString>(&site_settings)) {
        err << "talvero-site: " << *problem << '\n';
        return 1;
    }
    SettingsStore store(path);
    Settings settings;
    const SettingsLoad load = store.LoadSettings(settings);
    if (!load.refused.isEmpty()) {
        err << "talvero-site: " << load.refused << '\n';
        return 1;
    }
    if (!load.reset.empty()) {
        qCWarning(SiteLogCategory).noquote()
            << "settings that could not be read took their defaults:\n"
            << ResetList(load.reset);
    }
    std::vector<ResetValue> tally_reset;
    const TallySettings tally = ReadTallySettings(store.ReadTexts(kTallyGroup), tally_reset);
    if (!tally_reset.empty()) {
        qCWarning(SiteLogCategory).noquote()
            << "tally settings that could not be read took their defaults:\n"
            << ResetList(tally_reset);
    }
    Site site(std::get<SiteSettings>(site_settings), settings);
    site.HearTally(tally);
    ExitSignals signals_received;
    if (!signals_received.Error().isEmpty()) {
        // The site still runs; a signal then ends it without its goodbye, as it always could.
        qCWarning(SiteLogCategory).noquote()
            << "SIGTERM, SIGINT and SIGHUP cannot be taken:" << signals_received.Error();
    }
    QObject::connect(&signals_received, &ExitSignals::Received, &site, &Site::Shutdown);
    QObject::connect(&site, &Site::Finished, &app, &QCoreApplication::quit);
    site.Start();
    return QCoreApplication::exec();
}
