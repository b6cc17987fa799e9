#include "monitor/traffic_table_view.h"

#include <algorithm>

#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTimerEvent>

#include "monitor/traffic_cell_delegate.h"

TrafficTableView::TrafficTableView(QWidget* parent) : QTableView(parent) {
    // Monospaced: the bytes line up from row to row, and the delegate's glyphs are the text's.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font().pointSizeF() > 0) {
        fixed.setPointSizeF(font().pointSizeF());
    }
    setFont(fixed);
    setItemDelegate(new TrafficCellDelegate(this));
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
}

bool TrafficTableView::TakeRows(const std::function<int()>& refresh_model) {
    QWidget* screen = viewport();
    if (IsCatchingUp()) {
        // The rows are about to move: what is still owed is drawn now, with the rest.
        screen->update();
        m_owed_last = m_owed_first - 1;
    }
    executeDelayedItemsLayout();
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    const bool following = value == bar->maximum();
    const int rows_before = model()->rowCount();
    const int top_before = rowAt(0);

    // Qt lays the view out again after rows come and go, and then repaints all of it. What moved
    // is known here, so that repaint is held back while the rows and the scroll position change
    // (the attribute alone: setUpdatesEnabled(true) would repaint everything).
    screen->setAttribute(Qt::WA_UpdatesDisabled, true);
    const int dropped = refresh_model();
    if (dropped == 0 && model()->rowCount() == rows_before) {
        // Nothing came: the screen stays as it is.
        screen->setAttribute(Qt::WA_UpdatesDisabled, false);
        return false;
    }
    executeDelayedItemsLayout();
    if (following) {
        scrollToBottom();
    } else if (dropped > 0) {
        bar->setValue(std::max(0, value - dropped));
    }
    screen->setAttribute(Qt::WA_UpdatesDisabled, false);

    const int top_after = rowAt(0);
    if (top_before < 0 || top_after < 0) {
        screen->update();
        return false;
    }
    const int row_height = rowHeight(top_after);
    const int in_view = (screen->height() + row_height - 1) / row_height;
    const int last_in_view = std::min(model()->rowCount(), top_after + in_view) - 1;
    const int first_appended = std::max(rows_before - dropped, top_after);
    // How many rows up the rows that stay in view have moved.
    const int shift = top_after - (top_before - dropped);
    if (shift > 0 && shift <= kRowsPerPaint && shift < in_view) {
        // Their pixels move with them; Qt draws the strip they leave at the bottom. Rows appended
        // above that strip (a view not yet full) are drawn as owed.
        screen->scroll(0, -shift * row_height);
        const int above_strip = screen->height() - shift * row_height;
        Owe(first_appended, std::min(last_in_view, top_after + (above_strip - 1) / row_height));
    } else {
        Owe(shift == 0 ? first_appended : top_after, last_in_view);
    }
    return first_appended <= top_after;
}

void TrafficTableView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // A current row dropped with the oldest is forgotten, not handed to the oldest row kept at
    // every refresh (with the view scrolling there to show it).
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= start && current.row() <= end) {
        selectionModel()->clearCurrentIndex();
    }
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void TrafficTableView::Owe(int first, int last) {
    if (first > last) {
        return;
    }
    m_owed_first = first;
    m_owed_last = last;
    UpdateNextGroup();
}

void TrafficTableView::UpdateNextGroup() {
    const int last = std::min(m_owed_last, m_owed_first + kRowsPerPaint - 1);
    const int top = rowViewportPosition(m_owed_first);
    const int bottom = rowViewportPosition(last) + rowHeight(last);
    viewport()->update(0, top, viewport()->width(), bottom - top);
    m_owed_first = last + 1;
}

void TrafficTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The next group once this paint is on screen, a turn of the event loop later.
    if (IsCatchingUp() && !m_next_group.isActive()) {
        m_next_group.start(0, this);
    }
}

void TrafficTableView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_next_group.timerId()) {
        QTableView::timerEvent(event);
        return;
    }
    m_next_group.stop();
    if (IsCatchingUp()) {
        UpdateNextGroup();
    }
}
