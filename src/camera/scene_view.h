#pragma once

#include <QWidget>

#include "tally/tally.h"

class CameraModel;
class QPainter;

// What a camera sees: a drawn 360° scene (sky, ground, a bearing grid with its labels, buildings
// on the horizon and range rings on the ground) cut to the camera's pan, tilt and zoom, drawn
// anew at every size and zoom so it stays sharp; over it, the camera's address, its pan, tilt and
// zoom, which way it moves, its AUX outputs and, when open, its menu. Its tally, when lit, frames
// the view in the lamp's colour and names it at the top right, as a tally light on a camera is
// seen beside its picture (a snapshot of the view leaves it out).
class SceneView final : public QWidget {
    Q_OBJECT

public:
    explicit SceneView(QWidget* parent = nullptr);

    // The camera shown, with its address; none shows an empty view.
    void Show(const CameraModel* camera, int address);
    void ShowTally(Tally tally);
    Tally ShownTally() const { return m_tally; }

    QSize sizeHint() const override { return {480, 270}; }

    // Degrees across the view at zoom 1x.
    static constexpr double kWidestView = 60.0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_label_font;
    const CameraModel* m_camera = nullptr;
    int m_address = 0;
    Tally m_tally = Tally::None;
};

// The camera's view at its pose, drawn into the size given: the scene, its figures, its lamps and
// its menu; what SceneView shows and a snapshot of the camera takes. label_font is the font of
// the bearings' labels.
void PaintScene(QPainter& painter, const QSize& size, const CameraModel& camera, int address,
                const QFont& label_font);
