/*
 * Looks up a resource id in kIconCatalog and renders its SVG for a given screen density. An
 * unknown id or an invalid SVG gives a null pixmap; HasIcon checks the catalog alone, so it can be
 * true where LoadIcon draws nothing.
 */
#include "widgets/icon_loader.h"

#include <QPainter>
#include <QSvgRenderer>

#include "widgets/icon_catalog.h"

namespace {

constexpr int kIconSize = 32;

}  // namespace

// The icons are compiled into a static library, whose resources must be registered by hand.
static void RegisterIcons() {
    // Q_INIT_RESOURCE does not work inside a namespace, hence a static function.
    Q_INIT_RESOURCE(icons);
}

QPixmap LoadIcon(int resource_id, qreal device_pixel_ratio) {
    // Runs once, before the first path is read.
    static const bool registered = (RegisterIcons(), true);
    Q_UNUSED(registered);
    for (const IconEntry& entry : kIconCatalog) {
        if (entry.resource_id != resource_id) {
            continue;
        }
        QSvgRenderer renderer(QString::fromLatin1(entry.path));
        if (!renderer.isValid()) {
            return {};
        }
        // At a ratio of 1.5 this is 48 pixels, still painted as 32 by 32 units.
        const int pixels = qRound(kIconSize * device_pixel_ratio);
        QPixmap pixmap(pixels, pixels);
        pixmap.setDevicePixelRatio(device_pixel_ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, kIconSize, kIconSize));
        return pixmap;
    }
    return {};
}

bool HasIcon(int resource_id) {
    for (const IconEntry& entry : kIconCatalog) {
        if (entry.resource_id == resource_id) {
            return true;
        }
    }
    return false;
}
