#include "exit_sequence.h"

#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "remote_control.h"
#include "station.h"

void StopEveryCameraBeforeExit(Station& station, RemoteControl& remote) {
    std::vector<int> stopped;
    for (const MotionLedger::Entry& entry : station.Ledger().Moving()) {
        stopped.push_back(entry.camera);
    }
    remote.Stop();
    station.StopEveryCamera();
    const auto waiting = [&station, &stopped] {
        for (const int camera : stopped) {
            if (station.CameraAwaitsAnswer(camera)) {
                return true;
            }
        }
        return false;
    };
    // The answers come through the event loop; the loop is run here by hand, since the program
    // may already have been told to quit (which ends any new QEventLoop at once).
    const QDeadlineTimer deadline(kStopWait);
    while (waiting() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        static_cast<int>(deadline.remainingTime()));
    }
}
