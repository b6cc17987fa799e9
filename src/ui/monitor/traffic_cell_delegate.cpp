#include "monitor/traffic_cell_delegate.h"

#include <cmath>
#include <limits>

#include <QGlyphRun>
#include <QPainter>
#include <QStyle>

TrafficCellDelegate::~TrafficCellDelegate() = default;

std::size_t TrafficCellDelegate::Slot(QChar c) {
    return std::size_t(c.unicode() - kFirst);
}

const TrafficCellDelegate::GlyphTable& TrafficCellDelegate::TableFor(const QFont& font) const {
    if (m_table && m_table->font == font) {
        return *m_table;
    }
    auto table = std::make_unique<GlyphTable>();
    table->font = font;
    table->raw = QRawFont::fromFont(font);
    QString ascii;
    for (char16_t c = kFirst; c <= kLast; ++c) {
        ascii += QChar(c);
    }
    const QList<quint32> glyphs = table->raw.glyphIndexesForString(ascii);
    const QList<QPointF> advances = table->raw.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < glyphs.size() && i < qsizetype(table->glyphs.size()); ++i) {
        table->glyphs[std::size_t(i)] = glyphs[i];
        table->advances[std::size_t(i)] = advances[i].x();
    }
    // A font without the ellipsis gets three full stops.
    const QList<quint32> ellipsis = table->raw.glyphIndexesForString(QStringLiteral("…"));
    if (!ellipsis.isEmpty() && ellipsis[0] != 0) {
        table->ellipsis = ellipsis[0];
        table->ellipsis_advance = table->raw.advancesForGlyphIndexes(ellipsis)[0].x();
    }
    table->ascent = table->raw.ascent();
    table->descent = table->raw.descent();
    m_table = std::move(table);
    return *m_table;
}

bool TrafficCellDelegate::LayOut(const GlyphTable& table, const QString& text, qreal width) const {
    m_glyphs.clear();
    m_positions.clear();
    qreal whole = 0;
    for (QChar c : text) {
        if (c.unicode() < kFirst || c.unicode() > kLast || table.glyphs[Slot(c)] == 0) {
            return false;
        }
        whole += table.advances[Slot(c)];
    }
    const bool elided = whole > width;
    const std::size_t dots = table.ellipsis != 0 ? 1 : 3;
    const quint32 dot_glyph = table.ellipsis != 0 ? table.ellipsis : table.glyphs[Slot(u'.')];
    const qreal dot_advance =
        table.ellipsis != 0 ? table.ellipsis_advance : table.advances[Slot(u'.')];
    const qreal room = elided ? width - qreal(dots) * dot_advance : width;
    qreal x = 0;
    for (QChar c : text) {
        const qreal advance = table.advances[Slot(c)];
        if (x + advance > room) {
            break;
        }
        m_glyphs.push_back(table.glyphs[Slot(c)]);
        m_positions.emplace_back(x, 0);
        x += advance;
    }
    if (elided) {
        for (std::size_t dot = 0; dot < dots && x + dot_advance <= width; ++dot) {
            m_glyphs.push_back(dot_glyph);
            m_positions.emplace_back(x, 0);
            x += dot_advance;
        }
    }
    return true;
}

void TrafficCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) {
        return;
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(
        foreground.isValid()
            ? foreground.value<QColor>()
            : option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text_rect = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    const GlyphTable& table = TableFor(option.font);
    if (!table.raw.isValid() || !LayOut(table, text, text_rect.width())) {
        painter->setFont(option.font);
        painter->drawText(text_rect, int(Qt::AlignLeft | Qt::AlignVCenter),
                          option.fontMetrics.elidedText(text, Qt::ElideRight, text_rect.width()));
        return;
    }
    QGlyphRun run;
    run.setRawFont(table.raw);
    run.setRawData(m_glyphs.data(), m_positions.data(), int(m_glyphs.size()));
    const qreal baseline = std::round(
        text_rect.top() + (text_rect.height() - table.ascent - table.descent) / 2 + table.ascent);
    painter->drawGlyphRun(QPointF(text_rect.left(), baseline), run);
}

QSize TrafficCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const GlyphTable& table = TableFor(option.font);
    qreal width = 0;
    if (table.raw.isValid() && LayOut(table, text, std::numeric_limits<qreal>::max())) {
        if (!text.isEmpty()) {
            width = m_positions.back().x() + table.advances[Slot(text.back())];
        }
    } else {
        width = option.fontMetrics.horizontalAdvance(text);
    }
    return {int(std::ceil(width)) + 2 * kMargin, option.fontMetrics.height()};
}
