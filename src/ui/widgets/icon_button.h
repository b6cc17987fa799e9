#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPixmap>
#include <QPushButton>

#include "command/motion.h"
#include "widgets/physical_key.h"

// A push button that shows an icon instead of its caption, in a flat look (no edge; the hot icon
// while the pointer is over it) or a raised look (3-D edges, a shadow frame while pressed); both
// show a focus rectangle while they have the focus. Its face is painted over a one-time copy of
// the parent's pixels under it.
//
// It reports each transition into the pressed state (a press, or the pointer coming back onto
// a held button), and the end of a press wherever the pointer is, so that the keypad never
// leaves a camera moving.
class IconButton : public QPushButton {
    Q_OBJECT

public:
    explicit IconButton(const QString& caption, QWidget* parent = nullptr);

    // Icons by resource id (see icon_catalog.h); one id may serve for both. An id that cannot
    // be loaded leaves that icon unset.
    void SetIcons(int hot_icon_id, int normal_icon_id);
    // Flat (the default) or raised look; repaints.
    void SetFlatStyle(bool flat);
    bool IsPointerOver() const { return m_pointer_over; }
    // The key holds a motion while pressed: Enter on it is one whole press (the motion and its
    // end), and it is never the dialog's default button.
    void SetMotion(Motion motion);
    std::optional<Motion> HeldMotion() const { return m_motion; }

signals:
    // The button went into the pressed state.
    void PressReported();
    // A press that began on this button ended (mouse or space bar released, or focus lost while
    // held), wherever the pointer is.
    void PressEnded();
    // Enter on a motion key: one short press, its motion and then its stop.
    void TapReported();

protected:
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool IsMotionKey() const { return m_motion.has_value(); }
    // Whether the key of a press is down already: a repeat, flagged by Qt or not.
    bool IsRepeat(const QKeyEvent& event) const;
    void ReportBeforePainting(const std::function<void()>& handle);
    void EndPress();

    std::optional<Motion> m_motion;
    bool m_flat = true;
    bool m_pointer_over = false;
    bool m_press_held = false;
    // Enter and Space keys down while the button has the focus (and those already down when it
    // got it), by physical key: their repeats press nothing.
    std::vector<PhysicalKey> m_keys_down;
    // The icons as given, and drawn for the screen the button was last painted on.
    int m_hot_icon_id = 0;
    int m_normal_icon_id = 0;
    QPixmap m_hot_icon;
    QPixmap m_normal_icon;
    QPixmap m_background;
};
