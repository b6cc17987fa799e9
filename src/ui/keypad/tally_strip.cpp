/*
 * Keeps the latest cells and paints them as equal slices of the widget's width; Show stores them
 * and schedules a repaint, and paintEvent asks CellRect for the slices.
 */
#include "keypad/tally_strip.h"

#include <QPainter>

#include "keypad/tally_colours.h"

TallyStrip::TallyStrip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TallyStrip::Show(std::vector<Cell> cells, int current) {
    // A tally that repeats what is already shown costs no repaint.
    if (cells == m_cells && current == m_current) {
        return;
    }
    m_cells = std::move(cells);
    m_current = current;
    update();
}

QRect TallyStrip::CellRect(int camera) const {
    const auto count = static_cast<int>(m_cells.size());
    for (int i = 0; i < count; ++i) {
        if (m_cells[i].camera == camera) {
            // Both edges come from the index, so neighbours share an edge whatever the rounding:
            // three cells in 100 pixels span 0 to 33, 33 to 66 and 66 to 100.
            const int left = i * width() / count;
            const int right = (i + 1) * width() / count;
            return {left + 1, 1, right - left - 2, height() - 2};
        }
    }
    return {};
}

void TallyStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QFont small = font();
    small.setBold(true);
    painter.setFont(small);
    for (const Cell& cell : m_cells) {
        const QRect rect = CellRect(cell.camera);
        painter.fillRect(rect, TallyColour(cell.tally));
        painter.setPen(Qt::white);
        painter.drawText(rect, Qt::AlignCenter, QString::number(cell.camera));
        if (cell.camera == m_current) {
            painter.setPen(QPen(Qt::black, 2));
            painter.drawRect(rect.adjusted(1, 1, -1, -1));
        }
    }
}
