#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>

#include "application.h"
#include "demo.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* kUsage =
    "Usage: talvero [--demo | --help | --version]\n"
    "Talvero: a keypad for pan/tilt/zoom cameras that speak Pelco-D, Pelco-P or VISCA, over a\n"
    "serial line, UDP, VISCA over IP or TCP.\n"
    "Settings are kept in the user's settings store (on Linux\n"
    "$XDG_CONFIG_HOME/Ostrevan/Talvero.conf).\n"
    "  --demo     the keypad driving virtual cameras on this machine, with settings of its own\n"
    "             for the run (the stored settings are neither read nor written)\n"
    "  --help     this text\n"
    "  --version  the version\n";

// What the command line asks for.
enum class Request { Run, Demo, Help, Version, Refused };

// Reads the arguments with QCommandLineParser. Anything it refuses (an unknown option, a word,
// a value given to an option) is named in refused as typed; otherwise the first of --help and
// --version decides.
Request ReadArguments(int argc, char* argv[], QString& refused) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const QCommandLineOption demo(QStringLiteral("demo"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    QCommandLineParser parser;
    parser.addOptions({demo, help, version});
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QStringList spellings{QStringLiteral("--demo"), QStringLiteral("--help"),
                                    QStringLiteral("-h"), QStringLiteral("--version")};
        const auto typed = std::find_if(
            arguments.begin() + 1, arguments.end(),
            [&spellings](const QString& argument) { return !spellings.contains(argument); });
        refused = typed != arguments.end() ? *typed : parser.errorText();
        return Request::Refused;
    }
    for (const QString& name : parser.optionNames()) {
        if (help.names().contains(name)) {
            return Request::Help;
        }
        if (version.names().contains(name)) {
            return Request::Version;
        }
    }
    return parser.isSet(demo) ? Request::Demo : Request::Run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QString refused;
    const Request request = ReadArguments(argc, argv, refused);
    switch (request) {
        case Request::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case Request::Version:
            std::printf("talvero %s\n", TALVERO_VERSION);
            return 0;
        case Request::Refused:
            std::fprintf(stderr, "talvero: unknown argument %s\n%s", qPrintable(refused), kUsage);
            return 2;
        case Request::Run:
        case Request::Demo:
            break;
    }
    const bool demo = request == Request::Demo;
    QApplication application(argc, argv);
    PrepareQtApplication();
    QApplication::setApplicationVersion(QStringLiteral(TALVERO_VERSION));
    if (demo) {
        Demo cameras;
        if (!cameras.Error().isEmpty()) {
            std::fprintf(stderr, "talvero: the demo's cameras: %s\n", qPrintable(cameras.Error()));
            return 1;
        }
        // The demo's own login for its ONVIF cameras: the operator's secret store is not read.
        Application talvero(
            cameras.Store(), [&cameras](Settings& settings) { cameras.Configure(settings); },
            &cameras.Credentials());
        cameras.ShowCameras();
        if (!talvero.Remote().StartOnLoopback()) {
            std::fprintf(stderr, "talvero: the remote control: %s\n",
                         qPrintable(talvero.Remote().Error()));
        } else {
            // The one line a script reads to drive the demo's cameras.
            std::printf("Remote control: %s token %s\n", qPrintable(talvero.Remote().BaseUrl()),
                        qPrintable(talvero.Remote().Token()));
            std::fflush(stdout);
        }
        return talvero.Run();
    }
    SettingsStore store;
    Application talvero(store);
    return talvero.Run();
}
