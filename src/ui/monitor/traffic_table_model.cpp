#include "monitor/traffic_table_model.h"

#include <algorithm>

#include <QColor>

#include "codec/codec_table.h"
#include "protocol/frame_format.h"
#include "wire/frame_description.h"
#include "wire/wire_line.h"

TrafficTableModel::TrafficTableModel(TrafficLog& log, QObject* parent)
    : QAbstractTableModel(parent), m_log(log) {}

int TrafficTableModel::Refresh() {
    const std::uint64_t start = std::max(m_next, m_log.FirstNumber());
    std::vector<const WireEvent*> arrived;
    arrived.reserve(
        static_cast<std::size_t>(m_log.EndNumber() - std::min(start, m_log.EndNumber())));
    for (std::uint64_t number = start; number < m_log.EndNumber(); ++number) {
        arrived.push_back(&m_log.At(number));
    }
    m_next = m_log.EndNumber();
    if (arrived.empty()) {
        return 0;
    }
    const std::size_t capacity = TrafficLog::kCapacity;
    const std::size_t keep = std::min(arrived.size(), capacity);
    const std::size_t overflow =
        m_rows.size() + keep > capacity ? m_rows.size() + keep - capacity : 0;
    if (overflow > 0) {
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<std::ptrdiff_t>(overflow));
        endRemoveRows();
    }
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(keep) - 1);
    for (auto it = arrived.end() - static_cast<std::ptrdiff_t>(keep); it != arrived.end(); ++it) {
        m_rows.push_back(**it);
    }
    endInsertRows();
    return static_cast<int>(overflow);
}

void TrafficTableModel::Clear() {
    beginResetModel();
    m_log.Clear();
    m_rows.clear();
    m_next = m_log.EndNumber();
    endResetModel();
}

QString TrafficTableModel::LineAt(int row) const {
    return WireLine(EventAt(row));
}

int TrafficTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TrafficTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TrafficTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const WireEvent& event = EventAt(index.row());
    if (role == Qt::DisplayRole) {
        return CellText(event, index.column());
    }
    if (role == Qt::ForegroundRole && event.direction == WireDirection::Sent && !event.delivered) {
        return QColor(Qt::red);
    }
    return {};
}

QString TrafficTableModel::CellText(const WireEvent& event, int column) const {
    const bool note = event.direction == WireDirection::Note;
    if (event.exchange) {
        // A request and its answer: no bytes to show, the operation and how it ended instead.
        switch (column) {
            case kProtocol:
                return QString::fromLatin1(CodecFor(event.format.protocol).Name());
            case kBytes:
                return {};
            case kMeaning:
                return event.exchange->Summary();
            default:
                break;
        }
    }
    switch (column) {
        case kTime:
            return TimeOfDay(event);
        case kDirection:
            return DirectionWord(event);
        case kLink:
            return event.link;
        case kProtocol:
            return note ? QString()
                        : QString::fromLatin1(CodecFor(event.frame.GetProtocol()).Name());
        case kCamera:
            return note ? QString() : QString::number(CameraOfEvent(event));
        case kBytes:
            return note ? QString() : FrameToHex(event.frame);
        case kMeaning:
            return note ? event.note
                        : DescribeFrame(event.frame, event.format.pelco_p_address_base);
        default:
            return {};
    }
}

QVariant TrafficTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    static constexpr const char* kHeaders[kColumnCount] = {
        "Time", "Direction", "Link", "Protocol", "Camera", "Bytes", "Meaning"};
    return section >= 0 && section < kColumnCount ? QString::fromLatin1(kHeaders[section])
                                                  : QVariant();
}
