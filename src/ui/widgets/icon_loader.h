#pragma once

#include <QPixmap>

// The icon with the given resource id, drawn at 32 x 32 pixels; a null pixmap for an unknown id.
QPixmap LoadIcon(int resource_id);
