// Opens the store at a path and does what a run does to it, for the odd-files test, which
// watches it from outside so that a hang cannot hang the test.
//
//   settings_probe PATH
//
// Prints one line per step: its name, the milliseconds it took, and "ok", "refused: WHY" or
// "failed: WHY". The steps: the load, the gamepad load, a Save of a changed record, the opacity
// written at exit.
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "faults/saved_records.h"
#include "settings/settings_store.h"

namespace {

void Report(const char* step, QElapsedTimer& timer, const QString& outcome) {
    std::printf("%s %lld %s\n", step, static_cast<long long>(timer.restart()),
                qUtf8Printable(outcome));
    std::fflush(stdout);
}

QString Outcome(const StoreFailure& failure) {
    return failure ? QStringLiteral("failed: ") + *failure : QStringLiteral("ok");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: settings_probe PATH\n", stderr);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    SettingsStore store(arguments[1]);
    Settings settings;
    const SettingsLoad load = store.LoadSettings(settings);
    Report(
        "load", timer,
        load.refused.isEmpty() ? QStringLiteral("ok") : QStringLiteral("refused: ") + load.refused);
    GamepadSettings gamepad;
    store.LoadGamepadSettings(gamepad);
    Report("gamepad", timer, QStringLiteral("ok"));
    const Settings record = SavedRecord(settings.IPPort == SavedRecord(0).IPPort ? 1 : 0);
    Report("save", timer, Outcome(store.SaveSettings(record, RecordPosition(record))));
    Report("hue", timer, Outcome(store.WriteHue(static_cast<std::uint8_t>(settings.Hue + 1))));
    return 0;
}
