#pragma once

#include <algorithm>
#include <cstdlib>

#include <QImage>

// The share of pixels (0 to 1) whose colour differs by more than a few levels in any channel
// between two pictures of one size (1 for pictures of different sizes): JPEG pictures of one view
// differ in a few levels where text is drawn, pictures of two views in most pixels.
inline double DifferingShare(const QImage& a, const QImage& b) {
    constexpr int kLevels = 24;
    if (a.isNull() || a.size() != b.size()) {
        return 1.0;
    }
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qsizetype differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* one = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* other = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            const int most = std::max({std::abs(qRed(one[x]) - qRed(other[x])),
                                       std::abs(qGreen(one[x]) - qGreen(other[x])),
                                       std::abs(qBlue(one[x]) - qBlue(other[x]))});
            differing += most > kLevels ? 1 : 0;
        }
    }
    return double(differing) / (double(left.width()) * left.height());
}
