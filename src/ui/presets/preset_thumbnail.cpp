#include "presets/preset_thumbnail.h"

#include <QImageReader>
#include <QPainter>

QPixmap PresetThumbnail(const QString& path, const QSize& size) {
    QImageReader reader(path);
    const QSize full = reader.size();
    if (!full.isValid()) {
        return {};
    }
    reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}

QPixmap ThumbnailPlaceholder(const QString& words, const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(70, 70, 70));
    QPainter painter(&pixmap);
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(pixmap.rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap,
                     words);
    return pixmap;
}
