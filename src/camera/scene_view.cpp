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
#include "keypad/tally_colours.h"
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
    // Random steps round the horizon: a while, since no whole count of them is known.
    double bearing = 0.0;
    while (bearing < 360.0) {
        const int shade = 70 + int(80 * next());
        town.push_back({bearing, 1.5 + 5.0 * next(), 1.0 + 9.0 * next(),
                        QColor(shade, shade - 10, shade + 20)});
        bearing += 4.0 + 8.0 * next();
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

// Where bearings and elevations fall in the view of a camera at its pose.
struct ViewGeometry {
    double w;
    double h;
    double pan;
    double across;            // degrees across the view
    double down;              // degrees down the view
    double centre_elevation;  // up from the horizon; the camera looks down by its tilt

    ViewGeometry(double width, double height, const CameraPose& pose)
        : w(width),
          h(height),
          pan(pose.pan),
          across(SceneView::kWidestView / pose.zoom),
          down(across * height / width),
          centre_elevation(-pose.tilt) {}

    double XOf(double bearing) const { return w / 2 + ShortestTurn(pan, bearing) / across * w; }
    double YOf(double elevation) const { return h / 2 - (elevation - centre_elevation) / down * h; }
    double GridStepAcross() const { return GridStep(across); }
    // The bearing grid's lines, from the first at or left of the view's left edge to the first
    // past its right edge: counted, so that rounding cannot add or drop one.
    double FirstGridBearing() const {
        return std::floor((pan - across / 2) / GridStepAcross()) * GridStepAcross();
    }
    int GridLinesAcross() const {
        return int(std::floor((pan + across / 2 - FirstGridBearing()) / GridStepAcross())) + 2;
    }
    double GridBearing(int line) const { return FirstGridBearing() + line * GridStepAcross(); }
};

// Sky and ground, split at the horizon; gives the horizon's height in the view.
double DrawSkyAndGround(QPainter& painter, const ViewGeometry& view) {
    const double horizon = std::clamp(view.YOf(0.0), -1.0, view.h + 1);
    QLinearGradient sky(0, view.YOf(60.0), 0, view.YOf(0.0));
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(170, 200, 230));
    painter.fillRect(QRectF(0, 0, view.w, horizon), sky);
    QLinearGradient ground(0, view.YOf(0.0), 0, view.YOf(-90.0));
    ground.setColorAt(0, QColor(110, 130, 80));
    ground.setColorAt(1, QColor(50, 70, 40));
    painter.fillRect(QRectF(0, horizon, view.w, view.h - horizon), ground);
    return horizon;
}

// Buildings standing on the horizon.
void DrawBuildings(QPainter& painter, const ViewGeometry& view) {
    for (const Building& building : Town()) {
        const double turn = ShortestTurn(view.pan, building.bearing);
        if (std::abs(turn) > view.across / 2 + building.width) {
            continue;
        }
        const double left = view.XOf(building.bearing - building.width / 2);
        const double right = left + building.width / view.across * view.w;
        const double top = view.YOf(building.height);
        painter.fillRect(QRectF(QPointF(left, top), QPointF(right, view.YOf(0.0))),
                         building.colour);
    }
}

// Range rings on the ground: circles round the camera look like lines across the view.
void DrawRangeRings(QPainter& painter, const ViewGeometry& view) {
    painter.setPen(QPen(QColor(150, 170, 115), 0));
    for (double below : {2.0, 5.0, 10.0, 20.0, 40.0, 70.0}) {
        const double y = view.YOf(-below);
        if (y >= 0 && y <= view.h) {
            painter.drawLine(QPointF(0, y), QPointF(view.w, y));
        }
    }
}

// The bearing grid; elevation lines every step above and below the horizon.
void DrawGrid(QPainter& painter, const ViewGeometry& view) {
    // Opaque: blended lines cost the raster engine many times more.
    painter.setPen(QPen(QColor(200, 210, 215), 0));
    for (int line = 0; line < view.GridLinesAcross(); ++line) {
        const double x = view.XOf(view.GridBearing(line));
        painter.drawLine(QPointF(x, 0), QPointF(x, view.h));
    }
    const double elevation_step = GridStep(view.down);
    const double lowest =
        std::floor((view.centre_elevation - view.down / 2) / elevation_step) * elevation_step;
    const int elevation_lines =
        int(std::floor((view.centre_elevation + view.down / 2 - lowest) / elevation_step)) + 2;
    for (int line = 0; line < elevation_lines; ++line) {
        const double y = view.YOf(lowest + line * elevation_step);
        painter.drawLine(QPointF(0, y), QPointF(view.w, y));
    }
}

// The bearing grid's labels, just above the horizon where it is in view.
void DrawBearingLabels(QPainter& painter, const ViewGeometry& view, const QFont& font,
                       double horizon) {
    // Laid out once each: text layout is the dearest part of drawing the view.
    static std::map<int, QStaticText> labels;
    painter.setFont(font);
    painter.setPen(Qt::white);
    const double label_top = std::clamp(horizon - 20, 22.0, view.h - 20);
    for (int line = 0; line < view.GridLinesAcross(); ++line) {
        const double bearing = view.GridBearing(line);
        const int whole = int(std::lround(std::fmod(std::fmod(bearing, 360.0) + 360.0, 360.0)));
        const auto [label, added] = labels.try_emplace(whole, BearingLabel(whole));
        if (added) {
            label->second.prepare(QTransform(), font);
        }
        painter.drawStaticText(QPointF(view.XOf(bearing) + 3, label_top), label->second);
    }
}

// The camera's own figures, over a dark band.
void DrawFigures(QPainter& painter, const ViewGeometry& view, const CameraModel& camera,
                 int address) {
    const CameraPose& pose = camera.Pose();
    painter.fillRect(QRectF(0, 0, view.w, 22), QColor(0, 0, 0, 150));
    painter.setPen(Qt::white);
    painter.drawText(QPointF(6, 15), QStringLiteral("CAM %1   P %2°  T %3°  Z %4x   %5   %6")
                                         .arg(address)
                                         .arg(pose.pan, 0, 'f', 1)
                                         .arg(pose.tilt, 0, 'f', 1)
                                         .arg(pose.zoom, 0, 'f', 1)
                                         .arg(camera.Moving() == QLatin1String("none")
                                                  ? QStringLiteral("still")
                                                  : QStringLiteral("moving ") + camera.Moving())
                                         .arg(ModeName(camera.Mode())));
}

// AUX lamps, 1 to 8, bottom left.
void DrawAuxLamps(QPainter& painter, const ViewGeometry& view, const CameraModel& camera) {
    static const std::array<QStaticText, CameraModel::kAuxOutputs> lamp_numbers = [] {
        std::array<QStaticText, CameraModel::kAuxOutputs> numbers;
        for (int output = 1; output <= CameraModel::kAuxOutputs; ++output) {
            numbers[std::size_t(output - 1)].setText(QString::number(output));
        }
        return numbers;
    }();
    const std::vector<int> aux_on = camera.AuxOn();
    for (int output = 1; output <= CameraModel::kAuxOutputs; ++output) {
        const bool on = std::find(aux_on.begin(), aux_on.end(), output) != aux_on.end();
        const QRectF lamp(6 + (output - 1) * 20, view.h - 20, 14, 14);
        painter.setPen(Qt::black);
        painter.setBrush(on ? QColor(255, 200, 0) : QColor(60, 60, 60));
        painter.drawEllipse(lamp);
        painter.setPen(on ? Qt::black : Qt::white);
        const QStaticText& number = lamp_numbers[std::size_t(output - 1)];
        painter.drawStaticText(
            lamp.center() - QPointF(number.size().width() / 2, number.size().height() / 2), number);
    }
    painter.setBrush(Qt::NoBrush);
}

// A cross at the centre of the view.
void DrawCentreCross(QPainter& painter, const ViewGeometry& view) {
    const double w = view.w;
    const double h = view.h;
    painter.setPen(QPen(Qt::white, 0));
    painter.drawLine(QPointF(w / 2 - 8, h / 2), QPointF(w / 2 + 8, h / 2));
    painter.drawLine(QPointF(w / 2, h / 2 - 8), QPointF(w / 2, h / 2 + 8));
}

// The camera's menu, when open, with its cursor row lit.
void DrawMenu(QPainter& painter, const ViewGeometry& view, const CameraModel& camera) {
    if (!camera.MenuOpen()) {
        return;
    }
    const QRectF box(view.w / 2 - 90, view.h / 2 - 70, 180, 140);
    painter.fillRect(box, QColor(0, 0, 60, 200));
    painter.setPen(Qt::white);
    painter.drawRect(box);
    for (int line = 0; line < CameraModel::kMenuLines; ++line) {
        const QRectF row(box.left() + 10, box.top() + 8 + line * 21, box.width() - 20, 20);
        if (line == camera.MenuCursor()) {
            painter.fillRect(row, QColor(255, 255, 255, 70));
        }
        painter.drawText(row, Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromLatin1(kMenuLines[line]));
    }
}

// The tally lamp: a frame round the view in its colour and its word at the top right.
void DrawTally(QPainter& painter, const QRect& area, Tally tally, const QFont& font) {
    if (tally == Tally::None) {
        return;
    }
    const bool program = tally == Tally::Program;
    const QColor lamp = TallyColour(tally);
    constexpr int kFrame = 6;
    painter.setPen(QPen(lamp, kFrame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(area).adjusted(kFrame / 2.0, kFrame / 2.0, -kFrame / 2.0, -kFrame / 2.0));
    const QString word = program ? QStringLiteral("PROGRAM") : QStringLiteral("PREVIEW");
    painter.setFont(font);
    const QRect tag(area.right() - 96, area.top() + kFrame + 24, 90, 20);
    painter.fillRect(tag, lamp);
    painter.setPen(Qt::white);
    painter.drawText(tag, Qt::AlignCenter, word);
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

void SceneView::ShowTally(Tally tally) {
    if (tally != m_tally) {
        m_tally = tally;
        update();
    }
}

void PaintScene(QPainter& painter, const QSize& size, const CameraModel& camera, int address,
                const QFont& label_font) {
    const ViewGeometry view(size.width(), size.height(), camera.Pose());
    const double horizon = DrawSkyAndGround(painter, view);
    DrawBuildings(painter, view);
    DrawRangeRings(painter, view);
    DrawGrid(painter, view);
    DrawBearingLabels(painter, view, label_font, horizon);
    DrawFigures(painter, view, camera, address);
    DrawAuxLamps(painter, view, camera);
    DrawCentreCross(painter, view);
    DrawMenu(painter, view, camera);
}

void SceneView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_camera == nullptr) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    PaintScene(painter, size(), *m_camera, m_address, m_label_font);
    DrawTally(painter, rect(), m_tally, m_label_font);
}
