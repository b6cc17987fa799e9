#pragma once

#include <optional>

#include <QSortFilterProxyModel>

#include "monitor/traffic_table_model.h"
#include "wire/wire_event.h"

// Which events the monitor shows. Notes about a link show whatever the filter: a device lost
// matters in every view.
struct TrafficFilter {
    std::optional<int> camera;               // only frames for this camera number
    std::optional<WireDirection> direction;  // only frames sent, or only frames received

    bool Passes(const WireEvent& event) const;
};

// The monitor's rows as the view shows them: the table model's rows that pass the filter.
class TrafficFilterModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit TrafficFilterModel(TrafficTableModel& rows, QObject* parent = nullptr);

    // Brings the rows up to date (see TrafficTableModel::Refresh); returns how many rows left
    // this view, all of them its oldest.
    int Refresh();
    // Shows the rows under a new filter.
    void SetFilter(const TrafficFilter& filter);
    // Empties the view and the log.
    void Clear();

    const WireEvent& EventAt(int row) const;
    // The row's line as the wire log writes it.
    QString LineAt(int row) const;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    TrafficTableModel& m_rows;
    TrafficFilter m_filter;
};
