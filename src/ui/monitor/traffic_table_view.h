#pragma once

#include <functional>

#include <QBasicTimer>
#include <QTableView>

// The monitor's table. Its rows come and go in batches up to ten times a second, on the thread
// that relays frames, so it repaints only the rows whose pixels changed and never many at once:
// rows still in view when a batch arrives keep their pixels (moved along when the view follows
// the newest rows), rows new to the view are drawn a few at a time, one group per turn of the
// event loop, so that a frame arriving meanwhile waits for one small group at most. Every row
// is one height, every column the width it is given, and cells are drawn from glyphs looked up
// once (traffic_cell_delegate.h): nothing is measured as rows come and go.
class TrafficTableView final : public QTableView {
    Q_OBJECT

public:
    explicit TrafficTableView(QWidget* parent = nullptr);

    // How many rows one turn of the event loop repaints after a batch.
    static constexpr int kRowsPerPaint = 4;

    // Runs refresh_model, which appends rows and drops the oldest and returns how many it
    // dropped, and brings the screen up to date: the view follows the newest rows when it showed
    // them, and otherwise keeps the rows in view where they are. True when the batch filled the
    // whole view, none of the rows it showed before still in it.
    bool TakeRows(const std::function<int()>& refresh_model);
    // Whether rows new to the view are still waiting for their turn to be drawn.
    bool IsCatchingUp() const { return m_owed_first <= m_owed_last; }

protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Rows new to the view, from first to last (model rows), drawn kRowsPerPaint at a time.
    void Owe(int first, int last);
    void UpdateNextGroup();

    int m_owed_first = 0;
    int m_owed_last = -1;
    QBasicTimer m_next_group;
};
