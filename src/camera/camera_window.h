#pragma once

#include <QBasicTimer>
#include <QWidget>

#include "camera_bus.h"
#include "tally/tally.h"

class CameraTally;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class SceneView;

// The virtual cameras on screen: the view of the camera picked in the selector, the frames the
// line brought, decoded, and the count of frames dropped for a wrong checksum.
class CameraWindow final : public QWidget {
    Q_OBJECT

public:
    // line_description says where the cameras listen ("/dev/pts/4", "UDP 127.0.0.1:6000").
    CameraWindow(CameraBus& bus, const QString& line_description, QWidget* parent = nullptr);

    // The camera shown.
    int ShownAddress() const;
    void ShowAddress(int address);
    // The cameras' tally lamps light their views from now on, and what their listener could not
    // do shows under the view.
    void FollowTally(const CameraTally& tally);
    // The lamp of the camera shown, as its view shows it.
    Tally ShownTally() const;

    // The view animates this often while anything moves.
    static constexpr int kFrameIntervalMs = 33;
    // Whether the animation timer runs: while some camera moves, travels to a preset, scans or
    // pans, and never while all are still, so that an idle window wakes nobody.
    bool IsAnimating() const { return m_animation.isActive(); }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // What time alone changes in a camera.
    struct Motion {
        CameraPose pose;
        double focus = 0.0;
        double iris = 0.0;
        CameraMode mode = CameraMode::Idle;
        bool operator==(const Motion&) const = default;
    };
    std::vector<Motion> EveryMotion() const;
    void FrameApplied(int address, const WireFrame& frame);
    // What a camera acted on, logged; the animation runs again, since it may move now.
    void Applied(const QString& what);
    void FrameRejected(const WireFrame& frame);
    void ShowBadChecksums();
    void ShowTally();

    CameraBus& m_bus;
    QComboBox* m_selector = nullptr;
    SceneView* m_view = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QLabel* m_bad = nullptr;
    QLabel* m_tally_problem = nullptr;
    const CameraTally* m_tally = nullptr;
    QBasicTimer m_animation;
    // Every camera's motion at the last tick.
    std::vector<Motion> m_motion;
    // What the view showed last, to draw it again only when that changed.
    struct Shown {
        const CameraModel* camera = nullptr;
        CameraPose pose;
        CameraMode mode = CameraMode::Idle;
        QString moving;
        std::vector<int> aux;
        bool menu_open = false;
        int menu_cursor = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown m_shown;
};
