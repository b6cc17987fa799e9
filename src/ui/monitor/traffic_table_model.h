#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include <QAbstractTableModel>

#include "wire/traffic_log.h"

// The monitor's rows: the traffic log's events, oldest first, at most the log's capacity (the
// filter is TrafficFilterModel's). It copies what it shows, so a paused view stays as it was while
// the log moves on; Refresh() brings it up to date.
class TrafficTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kTime, kDirection, kLink, kProtocol, kCamera, kBytes, kMeaning, kColumnCount };

    TrafficTableModel(TrafficLog& log, QObject* parent = nullptr);

    // Takes the events added to the log since the last refresh, in one insertion at the end and,
    // when the rows would pass the log's capacity, one removal of the oldest; returns how many
    // rows were removed.
    int Refresh();
    // Empties the view and the log.
    void Clear();

    const WireEvent& EventAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    // The row's line as the wire log writes it.
    QString LineAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString CellText(const WireEvent& event, int column) const;

    TrafficLog& m_log;
    // The setting may change while the window is open.
    std::deque<WireEvent> m_rows;
    std::uint64_t m_next = 0;  // the first log number not yet looked at
};
