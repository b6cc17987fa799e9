#include "widgets/icon_button.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "widgets/icon_loader.h"

namespace {

// Fills the pixels from (x1, y1) to (x2, y2), both ends included. (QRect::normalized() would
// treat the far corner as exclusive when the points come in reverse.)
void FillSpan(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& colour) {
    painter.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                           QPoint(std::max(x1, x2), std::max(y1, y2))),
                     colour);
}

void DrawRaisedEdges(QPainter& painter, const QRect& work, const QPalette& palette) {
    // Win32 rectangles: right and bottom lie just outside.
    const int l = work.left();
    const int t = work.top();
    const int r = work.left() + work.width();
    const int b = work.top() + work.height();
    const QColor highlight = palette.color(QPalette::Light);
    const QColor light_3d = palette.color(QPalette::Midlight);
    const QColor dark_shadow = palette.color(QPalette::Shadow);
    const QColor shadow = palette.color(QPalette::Dark);
    // (l, b-1) -> (l, t) -> (r, t)
    FillSpan(painter, l, b - 1, l, t, highlight);
    FillSpan(painter, l, t, r - 1, t, highlight);
    // (l+1, b-1) -> (l+1, t+1) -> (r, t+1)
    FillSpan(painter, l + 1, b - 1, l + 1, t + 1, light_3d);
    FillSpan(painter, l + 1, t + 1, r - 1, t + 1, light_3d);
    // (l, b-1) -> (r-1, b-1) -> (r-1, t-1)
    FillSpan(painter, l, b - 1, r - 2, b - 1, dark_shadow);
    FillSpan(painter, r - 1, b - 1, r - 1, t, dark_shadow);
    // (l+1, b-2) -> (r-2, b-2) -> (r-2, t)
    FillSpan(painter, l + 1, b - 2, r - 3, b - 2, shadow);
    FillSpan(painter, r - 2, b - 2, r - 2, t + 1, shadow);
}

void DrawFrame(QPainter& painter, const QRect& work, const QColor& colour) {
    FillSpan(painter, work.left(), work.top(), work.right(), work.top(), colour);
    FillSpan(painter, work.left(), work.bottom(), work.right(), work.bottom(), colour);
    FillSpan(painter, work.left(), work.top(), work.left(), work.bottom(), colour);
    FillSpan(painter, work.right(), work.top(), work.right(), work.bottom(), colour);
}

// The parent's own background, rendered once for all the keys on it and kept in a property of
// the parent (a child object would change the children Qt is painting): a window's first paint
// would otherwise render the window again for each of its keys. Only the parent itself is
// rendered, never its children, so no key ends up in a copy.
constexpr char kParentBackground[] = "talvero_parent_background";

QPixmap ParentBackground(QWidget& parent, qreal ratio) {
    QPixmap pixels = parent.property(kParentBackground).value<QPixmap>();
    if (pixels.size() != parent.size() * ratio || pixels.devicePixelRatio() != ratio) {
        pixels = QPixmap(parent.size() * ratio);
        pixels.setDevicePixelRatio(ratio);
        pixels.fill(Qt::transparent);
        parent.render(&pixels, QPoint(), QRegion(parent.rect()), QWidget::DrawWindowBackground);
        parent.setProperty(kParentBackground, pixels);
    }
    return pixels;
}

// The parent's own background under the button, as it is now.
QPixmap ParentPixelsUnder(const QWidget& button) {
    const qreal ratio = button.devicePixelRatioF();
    QWidget* parent = button.parentWidget();
    if (parent == nullptr) {
        QPixmap pixmap(button.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(button.palette().color(button.backgroundRole()));
        return pixmap;
    }
    const QRect under(button.geometry().topLeft() * ratio, button.size() * ratio);
    QPixmap pixmap = ParentBackground(*parent, ratio).copy(under);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

bool IsPressKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Space || event.key() == Qt::Key_Select;
}

bool IsEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

IconButton::IconButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // QAbstractButton emits pressed() on every transition into the pressed state: the press
    // itself and the pointer coming back onto a held button.
    connect(this, &QAbstractButton::pressed, this, [this] {
        // A press whose end was already reported (the focus went away) is held again.
        if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) && isDown()) {
            m_press_held = true;
        }
        emit PressReported();
    });
    // Pressed with the pointer away, the button shows its normal icon.
    connect(this, &QAbstractButton::released, this, [this] {
        if (m_pointer_over) {
            m_pointer_over = false;
            update();
        }
    });
}

bool IconButton::event(QEvent* event) {
    const bool handled = QPushButton::event(event);
    if (event->type() == QEvent::Polish) {
        // Its face covers it whole (the copy of the parent's pixels first): a repaint of the key,
        // after every press and release, leaves the parent alone, where Qt would otherwise paint
        // the group box under it again, its title laid out anew each time. Set once polished:
        // polishing a push button clears it.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    return handled;
}

void IconButton::SetIcons(int hot_icon_id, int normal_icon_id) {
    m_hot_icon_id = hot_icon_id;
    m_normal_icon_id = normal_icon_id;
    // The hot icon is drawn from its SVG when first shown (the pointer over the key, or a press),
    // not at the start.
    m_hot_icon = QPixmap();
    m_normal_icon = LoadIcon(normal_icon_id, devicePixelRatioF());
    update();
}

void IconButton::SetFlatStyle(bool flat) {
    m_flat = flat;
    if (!m_flat) {
        m_pointer_over = false;
    }
    update();
}

void IconButton::paintEvent(QPaintEvent* /*event*/) {
    if (m_background.isNull()) {
        m_background = ParentPixelsUnder(*this);
    }
    QPainter painter(this);
    const bool pressed = isDown();
    QRect work = rect();
    if (!m_flat && (hasFocus() || isDefault())) {
        work.adjust(1, 1, -1, -1);
    }
    painter.drawPixmap(0, 0, m_background);

    if (!m_flat) {
        if (pressed) {
            DrawFrame(painter, work, palette().color(QPalette::Dark));
        } else {
            DrawRaisedEdges(painter, work, palette());
        }
    }

    if (!m_normal_icon.isNull() && m_normal_icon.devicePixelRatio() != devicePixelRatioF()) {
        // Moved to a screen of another density since the icons were drawn.
        m_hot_icon = QPixmap();
        m_normal_icon = LoadIcon(m_normal_icon_id, devicePixelRatioF());
    }
    const bool hot = m_pointer_over || pressed;
    if (hot && m_hot_icon.isNull()) {
        m_hot_icon = m_hot_icon_id == m_normal_icon_id
                         ? m_normal_icon
                         : LoadIcon(m_hot_icon_id, devicePixelRatioF());
    }
    // A key whose hot icon is missing draws no icon at all.
    if (!m_normal_icon.isNull() && HasIcon(m_hot_icon_id)) {
        const QPixmap& icon = hot ? m_hot_icon : m_normal_icon;
        const QSize icon_size = m_normal_icon.deviceIndependentSize().toSize();
        // Integer division truncates toward zero, so an icon larger than the button is
        // centred by a negative offset.
        int x = (width() - icon_size.width()) / 2;
        int y = (height() - icon_size.height()) / 2;
        if (pressed) {
            ++x;
            ++y;
        }
        if (!icon.isNull()) {
            if (isEnabled()) {
                painter.drawPixmap(x, y, icon);
            } else {
                QStyleOption option;
                option.initFrom(this);
                painter.drawPixmap(x, y,
                                   style()->generatedIconPixmap(QIcon::Disabled, icon, &option));
            }
        }
    }

    // A flat key shows the focus too, so that the operator sees which key Space or Enter works.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Drawn whenever the key has the focus, not only after keyboard navigation.
        option.state |= QStyle::State_KeyboardFocusChange;
        option.rect = work.adjusted(3, 3, -3, -3);
        option.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void IconButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    // Dragging onto the button with the left button held does not light it.
    if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) && !m_pointer_over) {
        return;
    }
    if (!m_flat || m_pointer_over || QApplication::activeWindow() == nullptr) {
        return;
    }
    m_pointer_over = true;
    update();
}

void IconButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (m_pointer_over) {
        m_pointer_over = false;
        update();
    }
}

void IconButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    m_keys_down = PhysicalKeysDownNow();
}

void IconButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    // Releases go elsewhere from now on.
    m_keys_down.clear();
    if (m_flat && m_pointer_over) {
        m_pointer_over = false;
        update();
    }
    // A camera must not keep moving because a dialog or another window took the focus.
    if (m_press_held) {
        EndPress();
    }
}

void IconButton::mousePressEvent(QMouseEvent* event) {
    // Marked before the press is reported: whatever the report starts may end the press.
    if (event->button() == Qt::LeftButton && hitButton(event->position().toPoint())) {
        m_press_held = true;
    }
    ReportBeforePainting([&] { QPushButton::mousePressEvent(event); });
}

void IconButton::mouseReleaseEvent(QMouseEvent* event) {
    // The stop goes out before Qt repaints the released face: it is the frame that must never
    // lag.
    if (event->button() == Qt::LeftButton && m_press_held) {
        EndPress();
    }
    QPushButton::mouseReleaseEvent(event);
    // Released over the button: it is hovered again, as the next pointer move would show.
    if (event->button() == Qt::LeftButton && m_flat && !m_pointer_over &&
        rect().contains(event->position().toPoint()) && QApplication::activeWindow() != nullptr) {
        m_pointer_over = true;
        update();
    }
}

bool IconButton::IsRepeat(const QKeyEvent& event) const {
    return event.isAutoRepeat() || std::find(m_keys_down.begin(), m_keys_down.end(),
                                             PhysicalKeyOf(event)) != m_keys_down.end();
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = IsEnterKey(*event);
    if (enter || IsPressKey(*event)) {
        // X repeats a held key as presses that Qt does not always flag; each would be a new
        // press (and for Enter a new motion and stop).
        if (IsRepeat(*event)) {
            event->accept();
            return;
        }
        m_keys_down.push_back(PhysicalKeyOf(*event));
    }
    // Enter on a motion key is one whole press: the motion and its stop. A press reported any
    // other way from Enter would have no release to end it.
    if (enter && IsMotionKey()) {
        emit TapReported();
        event->accept();
        return;
    }
    if (IsPressKey(*event)) {
        m_press_held = true;
    }
    ReportBeforePainting([&] { QPushButton::keyPressEvent(event); });
}

void IconButton::mouseMoveEvent(QMouseEvent* event) {
    // Moving back onto a held key presses it again.
    ReportBeforePainting([&] { QPushButton::mouseMoveEvent(event); });
}

void IconButton::ReportBeforePainting(const std::function<void()>& handle) {
    // Qt's button repaints itself pressed before it reports the press. The press report sends
    // the camera's frame, so the frame goes first and the pressed face is painted right after.
    // The attribute alone holds the repaint back: setUpdatesEnabled would walk the key's
    // children and its parent's state on the way to the frame.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    handle();
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update();
}

bool IconButton::hitButton(const QPoint& pos) const {
    // The whole key, as the key it stands for: the style's bevel for a push button, which
    // QPushButton asks for on every press (twice: here and in Qt's own press handling), is no
    // part of an owner-drawn face.
    return rect().contains(pos);
}

void IconButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    std::erase(m_keys_down, PhysicalKeyOf(*event));
    // As for the mouse, the stop goes before the repaint.
    if (IsPressKey(*event) && m_press_held) {
        EndPress();
    }
    QPushButton::keyReleaseEvent(event);
}

void IconButton::SetMotion(Motion motion) {
    m_motion = motion;
    // A motion key never becomes the dialog's default button: Enter on it is its own press, and
    // the dialog's default (Exit) keeps its look while a motion key has the focus.
    setAutoDefault(false);
}

void IconButton::EndPress() {
    // Cleared before the signal, so that a slot that moves the focus does not end it twice.
    if (!m_press_held) {
        return;
    }
    m_press_held = false;
    emit PressEnded();
}
