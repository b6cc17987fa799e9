#include "monitor/traffic_filter_model.h"

#include "wire/wire_line.h"

#include "protocol/frame_format.h"

bool TrafficFilter::Passes(const WireEvent& event) const {
    if (event.direction == WireDirection::Note) {
        return true;
    }
    if (direction && event.direction != *direction) {
        return false;
    }
    return !camera || CameraOfEvent(event) == *camera;
}

TrafficFilterModel::TrafficFilterModel(TrafficTableModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), m_rows(rows) {
    setSourceModel(&m_rows);
}

int TrafficFilterModel::Refresh() {
    int removed = 0;
    const QMetaObject::Connection counting = connect(
        this, &QAbstractItemModel::rowsRemoved, this,
        [&removed](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    m_rows.Refresh();
    disconnect(counting);
    return removed;
}

void TrafficFilterModel::SetFilter(const TrafficFilter& filter) {
    m_filter = filter;
    invalidateFilter();
}

void TrafficFilterModel::Clear() {
    m_rows.Clear();
}

const WireEvent& TrafficFilterModel::EventAt(int row) const {
    return m_rows.EventAt(mapToSource(index(row, 0)).row());
}

QString TrafficFilterModel::LineAt(int row) const {
    return m_rows.LineAt(mapToSource(index(row, 0)).row());
}

bool TrafficFilterModel::filterAcceptsRow(int source_row,
                                          const QModelIndex& /*source_parent*/) const {
    return m_filter.Passes(m_rows.EventAt(source_row));
}
