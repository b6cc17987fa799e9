/*
 * Paints one camera's scene into an off-screen image and returns it encoded as JPEG bytes in
 * memory.
 */
#include "camera_snapshot.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "scene_view.h"

namespace {

constexpr int kJpegQuality = 85;

}  // namespace

QByteArray CameraSnapshot(const CameraModel& camera, int address) {
    QImage image(kSnapshotSize, QImage::Format_RGB32);
    {
        // The inner block ends the painter, and with it the painting, before the image is saved.
        QPainter painter(&image);
        QFont labels;
        labels.setBold(true);
        PaintScene(painter, kSnapshotSize, camera, address, labels);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", kJpegQuality);
    return jpeg;
}
