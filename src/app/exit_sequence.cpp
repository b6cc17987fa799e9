#include "exit_sequence.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "remote_control.h"
#include "station.h"

void StopEveryCameraBeforeExit(Station& station, RemoteControl& remote) {
    remote.Stop();
    station.StopEveryCamera();
    // The ledger keeps a camera moving until its stop was taken: by the camera where it
    // answers, by the line where it does not. A stop that can only be owed (its link is down)
    // is not waited for.
    const auto waiting = [&station] {
        for (const MotionLedger::Entry& entry : station.Ledger().Moving()) {
            if (entry.stop.Going() && !entry.stop_owed) {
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
