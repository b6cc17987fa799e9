#pragma once

#include <vector>

#include <QWidget>

#include "tally/tally.h"

// A compact row of camera numbers under the keypad's keys, each cell red while its camera is on
// program and green on preview, the keypad's camera framed: the whole switcher at a glance, where
// the operator looks. Clicks go through it.
class TallyStrip final : public QWidget {
    Q_OBJECT

public:
    struct Cell {
        int camera = 0;
        Tally tally = Tally::None;
        bool operator==(const Cell&) const = default;
    };

    explicit TallyStrip(QWidget* parent);

    // The cells from now on, and the camera the keypad drives.
    void Show(std::vector<Cell> cells, int current);
    const std::vector<Cell>& Cells() const { return m_cells; }
    // Where the camera's cell is drawn; empty when it has none.
    QRect CellRect(int camera) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Cell> m_cells;
    int m_current = 0;
};
