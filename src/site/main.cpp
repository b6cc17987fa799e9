// talvero-site: the headless owner of a site's cameras, driven by desks over an MQTT broker.
#include <QCoreApplication>
#include <QTextStream>

#include "log_categories.h"
#include "settings/settings_store.h"
#include "site.h"
#include "site_settings.h"
#include "termination_signals.h"

namespace {

const char* const kUsage =
    "Usage: talvero-site --settings FILE\n"
    "Owns the cameras of FILE's [Settings] and [Cameras] groups and lets desks drive them\n"
    "through the MQTT broker of its [Site] group, by the priorities of its [Desks] group.\n"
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
    Site site(std::get<SiteSettings>(site_settings), settings);
    TerminationSignals signals_received;
    QObject::connect(&signals_received, &TerminationSignals::Received, &site, &Site::Shutdown);
    QObject::connect(&site, &Site::Finished, &app, &QCoreApplication::quit);
    site.Start();
    return QCoreApplication::exec();
}
