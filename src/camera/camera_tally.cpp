/*
 * Passes a switcher's tally on to the camera window as signals, keeping the lamps and the last
 * listener problem between them.
 */
#include "camera_tally.h"

#include <QLoggingCategory>

CameraTally::CameraTally(const std::vector<int>& addresses, QObject* parent) : QObject(parent) {
    m_tallies.UseCameras(addresses, {});
}

void CameraTally::HearTally(const std::vector<DisplayTally>& displays) {
    for (const int address : m_tallies.Apply(displays).changed) {
        emit Changed(address);
    }
}

void CameraTally::NoteTallyProblem(const QString& problem) {
    qWarning().noquote() << "talvero-camera: tally:" << problem;
    m_problem = problem;
    emit ProblemChanged();
}

void CameraTally::TallyProblemOver() {
    // Without a standing problem nothing is emitted, so listeners aren't woken needlessly.
    if (!m_problem.isEmpty()) {
        m_problem.clear();
        emit ProblemChanged();
    }
}
