#include "camera_window.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "camera_tally.h"
#include "scene_view.h"
#include "wire/frame_description.h"

namespace {

constexpr int kLogLines = 500;

}  // namespace

CameraWindow::CameraWindow(CameraBus& bus, const QString& line_description, QWidget* parent)
    : QWidget(parent), m_bus(bus) {
    setWindowTitle(QStringLiteral("Talvero camera"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Camera"), this));
    m_selector = new QComboBox(this);
    for (int address : bus.Addresses()) {
        m_selector->addItem(QString::number(address), address);
    }
    top->addWidget(m_selector);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Line: %1").arg(line_description), this));
    layout->addLayout(top);
    m_view = new SceneView(this);
    layout->addWidget(m_view, 1);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(kLogLines);
    m_log->setFont(QFont(QStringLiteral("Monospace"), 8));
    m_log->setFixedHeight(110);
    layout->addWidget(m_log);
    m_bad = new QLabel(this);
    layout->addWidget(m_bad);
    ShowBadChecksums();

    connect(m_selector, &QComboBox::currentIndexChanged, this,
            [this] { ShowAddress(ShownAddress()); });
    connect(&bus, &CameraBus::FrameApplied, this, &CameraWindow::FrameApplied);
    connect(&bus, &CameraBus::CommandApplied, this,
            [this](int /*address*/, const QString& what) { Applied(what); });
    connect(&bus, &CameraBus::FrameRejected, this, &CameraWindow::FrameRejected);
    ShowAddress(ShownAddress());
    m_animation.start(kFrameIntervalMs, this);
}

int CameraWindow::ShownAddress() const {
    return m_selector->currentData().toInt();
}

void CameraWindow::ShowAddress(int address) {
    const int index = m_selector->findData(address);
    if (index >= 0 && index != m_selector->currentIndex()) {
        m_selector->setCurrentIndex(index);
    }
    m_view->Show(m_bus.Camera(address), address);
    ShowTally();
    m_shown = {};
}

void CameraWindow::FollowTally(const CameraTally& tally) {
    m_tally = &tally;
    if (m_tally_problem == nullptr) {
        m_tally_problem = new QLabel(this);
        m_tally_problem->setWordWrap(true);
        layout()->addWidget(m_tally_problem);
    }
    connect(&tally, &CameraTally::Changed, this, [this](int address) {
        if (address == ShownAddress()) {
            ShowTally();
        }
    });
    connect(&tally, &CameraTally::ProblemChanged, this, &CameraWindow::ShowTally);
    ShowTally();
}

Tally CameraWindow::ShownTally() const {
    return m_view->ShownTally();
}

void CameraWindow::ShowTally() {
    if (m_tally == nullptr) {
        return;
    }
    m_view->ShowTally(m_tally->Of(ShownAddress()));
    m_tally_problem->setText(m_tally->Problem().isEmpty()
                                 ? QString()
                                 : QStringLiteral("Tally: %1").arg(m_tally->Problem()));
    m_tally_problem->setVisible(!m_tally->Problem().isEmpty());
}

std::vector<CameraWindow::Motion> CameraWindow::EveryMotion() const {
    std::vector<Motion> motion;
    for (int address : m_bus.Addresses()) {
        const CameraModel& camera = *m_bus.Camera(address);
        motion.push_back({camera.Pose(), camera.Focus(), camera.Iris(), camera.Mode()});
    }
    return motion;
}

void CameraWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_animation.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_bus.Tick();
    // A camera that neither changed over a whole tick nor runs a preset, scan or pan of its own
    // stays as it is until a frame comes (a motion held at its end stop changes nothing either):
    // the timer rests until then.
    std::vector<Motion> motion = EveryMotion();
    const bool still =
        motion == m_motion && std::all_of(motion.begin(), motion.end(), [](const Motion& camera) {
            return camera.mode == CameraMode::Idle;
        });
    m_motion = std::move(motion);
    if (still) {
        m_animation.stop();
    }
    // A still camera costs nothing: the view is drawn again only when what it shows changed.
    const CameraModel* camera = m_bus.Camera(ShownAddress());
    if (camera == nullptr) {
        return;
    }
    const Shown now{camera,          camera->Pose(),     camera->Mode(),      camera->Moving(),
                    camera->AuxOn(), camera->MenuOpen(), camera->MenuCursor()};
    if (!(now == m_shown)) {
        m_shown = now;
        m_view->update();
    }
}

void CameraWindow::FrameApplied(int /*address*/, const WireFrame& frame) {
    Applied(FrameReport(frame, m_bus.ProtocolHeard().pelco_p_address_base));
}

void CameraWindow::Applied(const QString& what) {
    if (!m_animation.isActive()) {
        m_animation.start(kFrameIntervalMs, this);
    }
    m_log->appendPlainText(QStringLiteral("%1  %2").arg(m_bus.Now(), 8, 'f', 3).arg(what));
}

void CameraWindow::FrameRejected(const WireFrame& frame) {
    m_log->appendPlainText(
        QStringLiteral("%1  %2")
            .arg(m_bus.Now(), 8, 'f', 3)
            .arg(FrameReport(frame, m_bus.ProtocolHeard().pelco_p_address_base)));
    ShowBadChecksums();
}

void CameraWindow::ShowBadChecksums() {
    m_bad->setText(
        QStringLiteral("Frames with a bad checksum, ignored: %1").arg(m_bus.BadChecksums()));
}
