#pragma once

#include <cstdint>

#include <QBasicTimer>
#include <QDialog>
#include <QPoint>
#include <QPointer>

class QPropertyAnimation;

// A dialog that fades in when shown and whose opacity the operator steps by 5 with Shift and
// "+" or "-". The byte alpha is the source of truth; the window shows alpha / 255.
class TranslucentDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr std::uint8_t kStartAlpha = 50;
    static constexpr std::uint8_t kAlphaStep = 5;

    // Starts at alpha 50 and fades in to the target (a target of 50 or less becomes 55).
    explicit TranslucentDialog(std::uint8_t target_alpha, QWidget* parent = nullptr);
    ~TranslucentDialog() override;

    std::uint8_t CurrentAlpha() const { return m_current_alpha; }
    std::uint8_t TargetAlpha() const { return m_target_alpha; }
    // The opacity the window rests at, which is what is kept for the next start: the fade's
    // target until the fade-in is over (a window closed half faded in is not half visible next
    // time), and from then on the current alpha, which the opacity keys change.
    std::uint8_t SettledAlpha() const;
    // An owner may set both before it shows the window.
    void SetCurrentAlpha(std::uint8_t alpha) { m_current_alpha = alpha; }
    void SetTargetAlpha(std::uint8_t alpha) { m_target_alpha = alpha; }
    bool IsFadingIn() const { return m_fade_timer.isActive(); }

    // One step more transparent; at 50 the window only slides back into place to show that
    // the end is reached.
    virtual void StepAlphaDown();
    // One step more opaque; at 255 the same slide.
    virtual void StepAlphaUp();

signals:
    // The end of the opacity range was reached and the window slides to show it.
    void SlideRequested();

protected:
    // Runs whenever the window is shown, but not when it is restored from minimized: the first
    // fade step is applied before the window appears, then one step every 5 ms.
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // The opacity keys: a "+" or "-" character typed anywhere in this window while Shift is
    // held steps the opacity. The character goes on to its control either way.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void FadeInStep();

private:
    void ApplyAlpha(std::uint8_t alpha);
    void Slide();

    std::uint8_t m_current_alpha = kStartAlpha;
    std::uint8_t m_target_alpha = 0;
    bool m_faded_in = false;
    bool m_step_down_requested = false;
    bool m_step_up_requested = false;
    QBasicTimer m_fade_timer;
    // The key press last acted on and the widget it last reached: an ignored key press climbs
    // from the focused control through its parents, and each stop passes the filter again.
    const QEvent* m_key_event = nullptr;
    QPointer<QWidget> m_key_receiver;
    // A slide asked for while one is running must still end where the window was before both.
    QPropertyAnimation* m_slide = nullptr;
    QPoint m_slide_home;
};
