#include "monitor/traffic_filter_model.h"

#include "protocol/frame_format.h"

bool TrafficFilter::Passes(const WireEvent& event, int pelco_p_address_base) const {
    if (event.direction == WireDirection::Note) {
        return true;
    }
    if (direction && event.direction != *direction) {
        return false;
    }
    return !camera || CameraOf(event.frame, pelco_p_address_base) == *camera;
}

TrafficFilterModel::TrafficFilterModel(TrafficTableModel& rows, const int& pelco_p_address_base,
                                       QObject* parent)
    : QSortFilterProxyModel(parent), m_rows(rows), m_pelco_p_address_base(pelco_p_address_base) {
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
    return m_filter.Passes(m_rows.EventAt(source_row), m_pelco_p_address_base);
}
