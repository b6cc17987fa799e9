#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// How large a preset's picture is shown in the preset window.
inline constexpr QSize kThumbnailSize{160, 90};

// The picture in the file shrunk to fit the size, decoded at that size (a JPEG is read at a
// fraction of its own, so a camera's large picture costs little); null when it cannot be read.
QPixmap PresetThumbnail(const QString& path, const QSize& size = kThumbnailSize);

// A thumbnail's place with a word in it, for a preset without a picture.
QPixmap ThumbnailPlaceholder(const QString& words, const QSize& size = kThumbnailSize);
