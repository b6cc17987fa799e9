#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QAbstractItemDelegate>
#include <QFont>
#include <QPointF>
#include <QRawFont>

// Draws the monitor's cells from glyphs looked up once per font instead of text laid out per
// cell: while frames pour in, every row in view is new at every refresh, and shaping each cell's
// text held the keypad's thread for milliseconds each time, long enough to delay the frames it
// relays. Printable ASCII (what the monitor's cells hold) is drawn glyph by glyph at the font's
// own advances, which is what shaping yields for it in a monospaced font; a cell with any other
// character is drawn the ordinary way. Text too long for its cell ends in an ellipsis.
class TrafficCellDelegate final : public QAbstractItemDelegate {
    Q_OBJECT

public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    ~TrafficCellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Space left of and right of the text in a cell, in pixels.
    static constexpr int kMargin = 3;

private:
    static constexpr char16_t kFirst = 0x20;
    static constexpr char16_t kLast = 0x7E;

    // The glyph and advance of every printable ASCII character, and of the ellipsis.
    struct GlyphTable {
        QFont font;
        QRawFont raw;
        std::array<quint32, kLast - kFirst + 1> glyphs{};
        std::array<qreal, kLast - kFirst + 1> advances{};
        quint32 ellipsis = 0;
        qreal ellipsis_advance = 0;
        qreal ascent = 0;
        qreal descent = 0;
    };
    static std::size_t Slot(QChar c);
    const GlyphTable& TableFor(const QFont& font) const;
    // Fills the glyph buffers for text within width; false when the text has a character outside
    // the table.
    bool LayOut(const GlyphTable& table, const QString& text, qreal width) const;

    mutable std::unique_ptr<GlyphTable> m_table;
    // Reused from cell to cell, so that drawing allocates nothing.
    mutable std::vector<quint32> m_glyphs;
    mutable std::vector<QPointF> m_positions;
};
