#pragma once

#include <vector>

#include <QObject>
#include <QString>

#include "tally/camera_tallies.h"
#include "tally/tally_hearer.h"

// Each camera's tally lamp on a line of virtual cameras, as a switcher's TSL tally lights it: the
// display index that names a camera is its address (TSL 5.0's broadcast lights every camera); a
// display for no camera here changes nothing. What the listener could not read is kept, for the
// window to show, until a good packet comes.
class CameraTally final : public QObject, public TallyHearer {
    Q_OBJECT

public:
    explicit CameraTally(const std::vector<int>& addresses, QObject* parent = nullptr);

    Tally Of(int address) const { return m_tallies.Of(address); }
    // What the tally listener last could not do; empty while all is well.
    const QString& Problem() const { return m_problem; }

    void HearTally(const std::vector<DisplayTally>& displays) override;
    void NoteTallyProblem(const QString& problem) override;
    void TallyProblemOver() override;

signals:
    void Changed(int address);
    void ProblemChanged();

private:
    CameraTallies m_tallies;
    QString m_problem;
};
