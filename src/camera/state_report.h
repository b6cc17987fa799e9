#pragma once

#include <map>

#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include "camera_bus.h"

class CameraTally;

// The camera's account for whoever reads it by program, one JSON object per line, its keys in
// alphabetical order:
//   {"address":1,"decoded":"...","frame":"FF 01 00 04 1F 00 24","t":1.234} for each frame applied;
//   {"address":1,"aux":[],"bad_checksums":0,"focus":0.5,"iris":0.5,"menu":false,"mode":"idle",
//    "moving":"left","pan":12.3,"t":1.5,"tilt":0,"zoom":1} for each camera whose state changed
//    since the last report; bad_checksums is the line's count of frames that did not hold, so a
//    new one is a change for every camera on the line; with a tally listener, "tally" is the
//    camera's lamp: "program", "preview" or "none".
// The field names are an interface: integrators' scripts and the tests read them; new ones are
// only ever added.
class StateReport final : public QObject {
    Q_OBJECT

public:
    // tally, when given, lights the cameras' lamps (camera_tally.h).
    StateReport(CameraBus& bus, QTextStream& out, const CameraTally* tally = nullptr);

    // Writes the state of every camera that changed since the last call.
    void ReportChanges();

private:
    void FrameApplied(int address, const WireFrame& frame);

    CameraBus& m_bus;
    QTextStream& m_out;
    const CameraTally* m_tally;
    std::map<int, QJsonObject> m_last_state;
};

// A camera's state as its report line carries it, without the time, with the count of frames
// that did not hold on its line.
QJsonObject StateFields(const CameraModel& camera, int bad_checksums);
// The mode's name in the report: "idle", "preset", "scan", "pan".
QString ModeName(CameraMode mode);
