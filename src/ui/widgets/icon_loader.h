#pragma once

#include <QPixmap>

// The icon with the given resource id, 32 x 32 device-independent pixels drawn at the given
// device pixel ratio (so sharp on a high-density screen); a null pixmap for an unknown id.
QPixmap LoadIcon(int resource_id, qreal device_pixel_ratio = 1.0);
// Whether an icon has that resource id, without drawing it.
bool HasIcon(int resource_id);
