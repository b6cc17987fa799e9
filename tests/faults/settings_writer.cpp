// Saves two settings records in turn into one file until killed, for the interrupted-write test.
//
//   settings_writer PATH [SAVES]
//
// Prints "saved N" after each complete save. Stops after SAVES saves when given.
#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

#include "faults/saved_records.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: settings_writer PATH [SAVES]\n", stderr);
        return 2;
    }
    const long long saves = arguments.size() > 2 ? arguments[2].toLongLong() : -1;
    SettingsStore store(arguments[1]);
    const Settings records[2] = {SavedRecord(0), SavedRecord(1)};
    // A first run finds no file; until the first save below completes it, nobody looks.
    store.WriteHue(kSavedHue);
    for (long long n = 0; saves < 0 || n < saves; ++n) {
        const Settings& record = records[n % 2];
        store.SaveSettings(record, RecordPosition(record));
        std::printf("saved %lld\n", n + 1);
        std::fflush(stdout);
    }
    return 0;
}
