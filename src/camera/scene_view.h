#pragma once

#include <QWidget>

class CameraModel;

// What a camera sees: a drawn 360° scene (sky, ground, a bearing grid with its labels, buildings
// on the horizon and range rings on the ground) cut to the camera's pan, tilt and zoom, drawn
// anew at every size and zoom so it stays sharp; over it, the camera's address, its pan, tilt and
// zoom, which way it moves, its AUX outputs and, when open, its menu.
class SceneView final : public QWidget {
    Q_OBJECT

public:
    explicit SceneView(QWidget* parent = nullptr);

    // The camera shown, with its address; none shows an empty view.
    void Show(const CameraModel* camera, int address);

    QSize sizeHint() const override { return {480, 270}; }

    // Degrees across the view at zoom 1x.
    static constexpr double kWidestView = 60.0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_label_font;
    const CameraModel* m_camera = nullptr;
    int m_address = 0;
};
