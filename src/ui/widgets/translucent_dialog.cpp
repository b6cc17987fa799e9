#include "widgets/translucent_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QShowEvent>
#include <QTimerEvent>

#include "widgets/x11_display.h"

namespace {

constexpr int kFadeIntervalMs = 5;
constexpr int kSlideDurationMs = 200;
constexpr std::uint8_t kMaxAlpha = 255;
// A target at or below the starting alpha would end the fade before the window is seen.
constexpr std::uint8_t kLowestTarget = 55;

}  // namespace

TranslucentDialog::TranslucentDialog(std::uint8_t target_alpha, QWidget* parent)
    : QDialog(parent), m_target_alpha(target_alpha) {
    // The keys must be seen whichever control of the window has the focus, before it acts.
    qApp->installEventFilter(this);
}

TranslucentDialog::~TranslucentDialog() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

void TranslucentDialog::StepAlphaDown() {
    if (m_current_alpha <= kStartAlpha) {
        Slide();
        return;
    }
    m_step_down_requested = true;
    const auto alpha = static_cast<std::uint8_t>(m_current_alpha - kAlphaStep);
    ApplyAlpha(alpha);
    m_current_alpha = alpha;
    m_step_down_requested = false;
}

void TranslucentDialog::StepAlphaUp() {
    if (m_current_alpha >= kMaxAlpha) {
        Slide();
        return;
    }
    m_step_up_requested = true;
    const auto alpha =
        static_cast<std::uint8_t>(std::min<int>(m_current_alpha + kAlphaStep, kMaxAlpha));
    ApplyAlpha(alpha);
    m_current_alpha = alpha;
    m_step_up_requested = false;
}

void TranslucentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window coming back from minimized; only a new showing fades.
    // The platform window is mapped after this event, so the first step is what is first seen.
    if (!event->spontaneous()) {
        m_fade_timer.start(kFadeIntervalMs, Qt::PreciseTimer, this);
        FadeInStep();
        AskForCaptionOnly(*this);
    }
}

void TranslucentDialog::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_fade_timer.timerId()) {
        FadeInStep();
        return;
    }
    QDialog::timerEvent(event);
}

bool TranslucentDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        // Every new key press is preceded by one of these, so a later press that happens to
        // reuse the same address is never taken for the one already handled.
        m_key_event = nullptr;
        m_key_receiver = nullptr;
    }
    if (type != QEvent::KeyPress || !watched->isWidgetType()) {
        return QDialog::eventFilter(watched, event);
    }
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver != this && !isAncestorOf(receiver)) {
        return QDialog::eventFilter(watched, event);
    }
    if (event == m_key_event && m_key_receiver != nullptr &&
        m_key_receiver->parentWidget() == receiver) {
        m_key_receiver = receiver;
        return QDialog::eventFilter(watched, event);
    }
    m_key_event = event;
    m_key_receiver = receiver;

    // The operator's finger on Shift now counts, not the state recorded with the key. Asking the
    // display costs a round trip, so only "+" and "-" ask.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    const bool plus = text == QLatin1String("+");
    if ((plus || text == QLatin1String("-")) &&
        QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)) {
        if (plus) {
            StepAlphaUp();
        } else {
            StepAlphaDown();
        }
    }
    // The character goes on to the focused control either way.
    return QDialog::eventFilter(watched, event);
}

std::uint8_t TranslucentDialog::SettledAlpha() const {
    if (m_faded_in && !IsFadingIn()) {
        return m_current_alpha;
    }
    // The fade only ever raises the alpha, and stops once it is at the target or above.
    const std::uint8_t target = m_target_alpha <= kStartAlpha ? kLowestTarget : m_target_alpha;
    return std::max(m_current_alpha, target);
}

void TranslucentDialog::FadeInStep() {
    if (m_target_alpha <= kStartAlpha) {
        m_target_alpha = kLowestTarget;
    }
    if (m_current_alpha >= m_target_alpha) {
        m_fade_timer.stop();
        m_faded_in = true;
        return;
    }
    m_current_alpha =
        static_cast<std::uint8_t>(std::min<int>(m_current_alpha + kAlphaStep, kMaxAlpha));
    ApplyAlpha(m_current_alpha);
}

void TranslucentDialog::ApplyAlpha(std::uint8_t alpha) {
    setWindowOpacity(alpha / 255.0);
    // Each step must reach the display now, not when the pointer next moves over the window.
    FlushDisplay();
}

void TranslucentDialog::Slide() {
    emit SlideRequested();
    if (!isVisible()) {
        return;
    }
    if (m_slide == nullptr) {
        m_slide = new QPropertyAnimation(this, "pos", this);
        m_slide->setDuration(kSlideDurationMs);
    }
    if (m_slide->state() != QAbstractAnimation::Running) {
        m_slide_home = pos();
    }
    m_slide->stop();
    // Like the slide of a window being shown: it comes in from the left, across its own width.
    m_slide->setStartValue(m_slide_home - QPoint(width(), 0));
    m_slide->setEndValue(m_slide_home);
    m_slide->start();
}
