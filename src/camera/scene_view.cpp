#include "scene_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QStaticText>

#include "bearing.h"
#include "camera_model.h"
#include "state_report.h"

namespace {

// A building on the horizon: its bearing, its width and its height, in degrees.
struct Building {
    double bearing;
    double width;
    double height;
    QColor colour;
};

// The same town whatever the run: a fixed pseudo-random walk around the horizon.
std::vector<Building> BuildTown() {
    std::vector<Building> town;
    std::uint32_t seed = 20261216;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    for (double bearing = 0.0; bearing < 360.0; bearing += 4.0 + 8.0 * next()) {
        const int shade = 70 + int(80 * next());
        town.push_back({bearing, 1.5 + 5.0 * next(), 1.0 + 9.0 * next(),
                        QColor(shade, shade - 10, shade + 20)});
    }
    return town;
}

const std::vector<Building>& Town() {
    static const std::vector<Building> town = BuildTown();
    return town;
}

// A step for grid lines that puts a handful across the view.
double GridStep(double view_degrees) {
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0}) {
        if (view_degrees / step <= 8.0) {
            return step;
        }
    }
    return 45.0;
}

constexpr const char* kCompass[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

constexpr const char* kMenuLines[CameraModel::kMenuLines] = {"CAMERA SETUP", "PAN/TILT", "LENS",
                                                             "PRESETS",      "AUX",      "EXIT"};

QString BearingLabel(int whole) {
    if (whole % 45 == 0) {
        return QString::fromLatin1(kCompass[whole / 45]);
    }
    return QStringLiteral("%1°").arg(whole, 3, 10, QLatin1Char('0'));
}

}  // namespace

SceneView::SceneView(QWidget* parent) : QWidget(parent), m_label_font(font()) {
    m_label_font.setBold(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 180);
}

void SceneView::Show(const CameraModel* camera, int address) {
    m_camera = camera;
    m_address = address;
    update();
}

void SceneView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const double w = width();
    const double h = height();
    if (m_camera == nullptr) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const CameraPose& pose = m_camera->Pose();
    const double across = kWidestView / pose.zoom;
    const double down = across * h / w;
    // Elevation is up from the horizon; the camera looks down by its tilt.
    const double centre_elevation = -pose.tilt;
    const auto x_of = [&](double bearing) {
        return w / 2 + ShortestTurn(pose.pan, bearing) / across * w;
    };
    const auto y_of = [&](double elevation) {
        return h / 2 - (elevation - centre_elevation) / down * h;
    };

    // Sky and ground, split at the horizon.
    const double horizon = std::clamp(y_of(0.0), -1.0, h + 1);
    QLinearGradient sky(0, y_of(60.0), 0, y_of(0.0));
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(170, 200, 230));
    painter.fillRect(QRectF(0, 0, w, horizon), sky);
    QLinearGradient ground(0, y_of(0.0), 0, y_of(-90.0));
    ground.setColorAt(0, QColor(110, 130, 80));
    ground.setColorAt(1, QColor(50, 70, 40));
    painter.fillRect(QRectF(0, horizon, w, h - horizon), ground);

    // Buildings standing on the horizon.
    for (const Building& building : Town()) {
        const double turn = ShortestTurn(pose.pan, building.bearing);
        if (std::abs(turn) > across / 2 + building.width) {
            continue;
        }
        const double left = x_of(building.bearing - building.width / 2);
        const double right = left + building.width / across * w;
        const double top = y_of(building.height);
        painter.fillRect(QRectF(QPointF(left, top), QPointF(right, y_of(0.0))), building.colour);
    }

    // Range rings on the ground: circles round the camera look like lines across the view.
    painter.setPen(QPen(QColor(150, 170, 115), 0));
    for (double below : {2.0, 5.0, 10.0, 20.0, 40.0, 70.0}) {
        const double y = y_of(-below);
        if (y >= 0 && y <= h) {
            painter.drawLine(QPointF(0, y), QPointF(w, y));
        }
    }

    // The bearing grid and its labels; elevation lines every step above and below the horizon.
    const double step = GridStep(across);
    // Opaque: blended lines cost the raster engine many times more.
    painter.setPen(QPen(QColor(200, 210, 215), 0));
    const double first = std::floor((pose.pan - across / 2) / step) * step;
    for (double bearing = first; bearing <= pose.pan + across / 2 + step; bearing += step) {
        const double x = x_of(bearing);
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
    }
    const double elevation_step = GridStep(down);
    const double lowest =
        std::floor((centre_elevation - down / 2) / elevation_step) * elevation_step;
    for (double elevation = lowest; elevation <= centre_elevation + down / 2 + elevation_step;
         elevation += elevation_step) {
        const double y = y_of(elevation);
        painter.drawLine(QPointF(0, y), QPointF(w, y));
    }
    // Laid out once each: text layout is the dearest part of drawing the view.
    static std::map<int, QStaticText> labels;
    painter.setFont(m_label_font);
    painter.setPen(Qt::white);
    const double label_top = std::clamp(horizon - 20, 22.0, h - 20);
    for (double bearing = first; bearing <= pose.pan + across / 2 + step; bearing += step) {
        const int whole = int(std::lround(std::fmod(std::fmod(bearing, 360.0) + 360.0, 360.0)));
        const auto [label, added] = labels.try_emplace(whole, BearingLabel(whole));
        if (added) {
            label->second.prepare(QTransform(), m_label_font);
        }
        painter.drawStaticText(QPointF(x_of(bearing) + 3, label_top), label->second);
    }

    // The camera's own figures, over a dark band.
    painter.fillRect(QRectF(0, 0, w, 22), QColor(0, 0, 0, 150));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(6, 15), QStringLiteral("CAM %1   P %2°  T %3°  Z %4x   %5   %6")
                                         .arg(m_address)
                                         .arg(pose.pan, 0, 'f', 1)
                                         .arg(pose.tilt, 0, 'f', 1)
                                         .arg(pose.zoom, 0, 'f', 1)
                                         .arg(m_camera->Moving() == QLatin1String("none")
                                                  ? QStringLiteral("still")
                                                  : QStringLiteral("moving ") + m_camera->Moving())
                                         .arg(ModeName(m_camera->Mode())));

    // AUX lamps, 1 to 8, bottom left.
    static const std::array<QStaticText, CameraModel::kAuxOutputs> lamp_numbers = [] {
        std::array<QStaticText, CameraModel::kAuxOutputs> numbers;
        for (int output = 1; output <= CameraModel::kAuxOutputs; ++output) {
            numbers[std::size_t(output - 1)].setText(QString::number(output));
        }
        return numbers;
    }();
    const std::vector<int> aux_on = m_camera->AuxOn();
    for (int output = 1; output <= CameraModel::kAuxOutputs; ++output) {
        const bool on = std::find(aux_on.begin(), aux_on.end(), output) != aux_on.end();
        const QRectF lamp(6 + (output - 1) * 20, h - 20, 14, 14);
        painter.setPen(Qt::black);
        painter.setBrush(on ? QColor(255, 200, 0) : QColor(60, 60, 60));
        painter.drawEllipse(lamp);
        painter.setPen(on ? Qt::black : Qt::white);
        const QStaticText& number = lamp_numbers[std::size_t(output - 1)];
        painter.drawStaticText(
            lamp.center() - QPointF(number.size().width() / 2, number.size().height() / 2), number);
    }
    painter.setBrush(Qt::NoBrush);

    // A cross at the centre of the view.
    painter.setPen(QPen(Qt::white, 0));
    painter.drawLine(QPointF(w / 2 - 8, h / 2), QPointF(w / 2 + 8, h / 2));
    painter.drawLine(QPointF(w / 2, h / 2 - 8), QPointF(w / 2, h / 2 + 8));

    if (m_camera->MenuOpen()) {
        const QRectF box(w / 2 - 90, h / 2 - 70, 180, 140);
        painter.fillRect(box, QColor(0, 0, 60, 200));
        painter.setPen(Qt::white);
        painter.drawRect(box);
        for (int line = 0; line < CameraModel::kMenuLines; ++line) {
            const QRectF row(box.left() + 10, box.top() + 8 + line * 21, box.width() - 20, 20);
            if (line == m_camera->MenuCursor()) {
                painter.fillRect(row, QColor(255, 255, 255, 70));
            }
            painter.drawText(row, Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromLatin1(kMenuLines[line]));
        }
    }
}
