#include <cstdio>

#include <QApplication>

#include "application.h"
#include "demo.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* kUsage =
    "Usage: talvero [--demo | --help | --version]\n"
    "Talvero: a keypad for Pelco-D pan/tilt/zoom cameras over a serial port or UDP.\n"
    "Settings are kept in the user's settings store (on Linux\n"
    "$XDG_CONFIG_HOME/Ostrevan/Talvero.conf).\n"
    "  --demo   the keypad driving virtual cameras on this machine, with settings of its own\n"
    "           for the run (the stored settings are neither read nor written)\n";

}  // namespace

int main(int argc, char* argv[]) {
    bool demo = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--demo") {
            demo = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("talvero %s\n", TALVERO_VERSION);
            return 0;
        }
        std::fprintf(stderr, "talvero: unknown argument %s\n%s", argv[i], kUsage);
        return 2;
    }
    QApplication application(argc, argv);
    PrepareQtApplication();
    QApplication::setApplicationVersion(QStringLiteral(TALVERO_VERSION));
    if (demo) {
        Demo cameras;
        if (!cameras.Error().isEmpty()) {
            std::fprintf(stderr, "talvero: the demo's cameras: %s\n", qPrintable(cameras.Error()));
            return 1;
        }
        Application talvero(cameras.Store(),
                            [&cameras](Settings& settings) { cameras.Configure(settings); });
        cameras.ShowCameras();
        return talvero.Run();
    }
    SettingsStore store;
    Application talvero(store);
    return talvero.Run();
}
