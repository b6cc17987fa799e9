#pragma once

#include <QFont>
#include <QRect>

// Converts dialog-template units to pixels from the dialog font's average character size, the
// way dialog templates have always been laid out: a unit is a quarter of the average character
// width across and an eighth of the character height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    // From the base units themselves: the average character width and the character height.
    DialogUnits(int base_x, int base_y) : m_base_x(base_x), m_base_y(base_y) {}

    int ToPixelsX(int units) const { return (units * m_base_x + 2) / 4; }
    int ToPixelsY(int units) const { return (units * m_base_y + 4) / 8; }
    QRect ToPixels(int x, int y, int width, int height) const;

    // The dialog font: the system's sans font at 8 points.
    static QFont DialogFont();

private:
    int m_base_x = 6;
    int m_base_y = 13;
};
