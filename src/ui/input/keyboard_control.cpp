#include "input/keyboard_control.h"
#include "station.h"

#include <algorithm>
#include <utility>

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

bool Keeps(KeptBy kept_by, bool text_field, bool slider_or_list) {
    switch (kept_by) {
        case KeptBy::Nobody:
            return false;
        case KeptBy::TextField:
            return text_field;
        case KeptBy::SliderOrList:
            return slider_or_list;
        case KeptBy::TextFieldSliderOrList:
            return text_field || slider_or_list;
    }
    return false;
}

// For the two specific places the test compares two booleans: MainKeys with a key off the keypad
// gives false == false, a match, while MainKeys with a keypad key gives false == true, no match.
bool InPlace(KeyPlace place, bool numeric_keypad) {
    return place == KeyPlace::Anywhere || (place == KeyPlace::NumericKeypad) == numeric_keypad;
}

// Which way a pan/tilt motion points: -1, 0 or 1 across (left to right) and up.
struct Direction {
    int across;
    int up;
};

// Empty for motions that are not pan or tilt; HeldMotion uses that to tell the two groups apart.
std::optional<Direction> DirectionOf(Motion motion) {
    switch (motion) {
        case Motion::Left:
            return Direction{-1, 0};
        case Motion::Right:
            return Direction{1, 0};
        case Motion::Up:
            return Direction{0, 1};
        case Motion::Down:
            return Direction{0, -1};
        case Motion::LeftUp:
            return Direction{-1, 1};
        case Motion::RightUp:
            return Direction{1, 1};
        case Motion::LeftDown:
            return Direction{-1, -1};
        case Motion::RightDown:
            return Direction{1, -1};
        default:
            return std::nullopt;
    }
}

std::optional<Motion> MotionOf(Direction direction) {
    for (const Motion motion :
         {Motion::Left, Motion::Right, Motion::Up, Motion::Down, Motion::LeftUp, Motion::RightUp,
          Motion::LeftDown, Motion::RightDown}) {
        // Each of the eight motions listed has a direction, so the optional holds a value here. A
        // motion added to this list needs its case in DirectionOf too.
        const Direction candidate = *DirectionOf(motion);
        if (candidate.across == direction.across && candidate.up == direction.up) {
            return motion;
        }
    }
    // Reached for {0, 0}, which no motion has.
    return std::nullopt;
}

}  // namespace

std::optional<Hotkey> HotkeyFor(const QKeyEvent& key, const QWidget* focus,
                                const std::vector<AssignedKey>* assigned) {
    const Qt::KeyboardModifiers chord =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool numeric_keypad = key.modifiers().testFlag(Qt::KeypadModifier);
    if (assigned != nullptr) {
        const Qt::KeyboardModifiers held = chord | (key.modifiers() & Qt::ShiftModifier);
        for (const AssignedKey& own : *assigned) {
            if (own.key.key() != key.key() || own.key.keyboardModifiers() != held) {
                continue;
            }
            // Typed into a text field, a key without Ctrl, Alt or Meta is the text's.
            if (chord == Qt::NoModifier && qobject_cast<const QLineEdit*>(focus) != nullptr) {
                return std::nullopt;
            }
            return own.hotkey;
        }
    }
    for (const KeyBindingRow& row : KeyBindingRows()) {
        for (const KeyBinding& binding : row.bindings) {
            if (binding.key != key.key() || binding.chord != chord ||
                !InPlace(binding.place, numeric_keypad)) {
                continue;
            }
            const bool text_field = qobject_cast<const QLineEdit*>(focus) != nullptr;
            const bool slider_or_list = qobject_cast<const QAbstractSlider*>(focus) != nullptr ||
                                        qobject_cast<const QComboBox*>(focus) != nullptr;
            if (Keeps(binding.kept_by, text_field, slider_or_list)) {
                return std::nullopt;
            }
            return binding.hotkey;
        }
    }
    return std::nullopt;
}

KeyboardControl::KeyboardControl(Station& station, std::chrono::milliseconds release_grace,
                                 QObject* parent, Clock clock)
    : QObject(parent),
      m_station(station),
      m_release_grace(release_grace),
      m_clock(std::move(clock)) {
    m_grace_timer.setSingleShot(true);
    connect(&m_grace_timer, &QTimer::timeout, this, &KeyboardControl::EndPendingReleases);
    // The window that loses the focus gets no release of a key still held; it is let go here.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window == nullptr || !IsWatched(window)) {
            ReleaseEverything();
            return;
        }
        if (m_held.empty()) {
            m_down_before_focus = PhysicalKeysDownNow();
        }
    });
    // Installed on the application, the filter sees the events of all its objects, which is why
    // eventFilter first narrows them down by type and window.
    qApp->installEventFilter(this);
}

KeyboardControl::~KeyboardControl() {
    // This may still call the station, so the station has to outlive this object.
    ReleaseEverything();
}

void KeyboardControl::Watch(QWidget& window) {
    m_windows.emplace_back(&window);
}

bool KeyboardControl::IsWatched(const QWindow* window) const {
    return std::any_of(m_windows.begin(), m_windows.end(), [window](const QPointer<QWidget>& w) {
        // The handle is looked up at each call because a widget has none until its native window
        // is created. Callers rule out a null window first, as it would equal such a missing
        // handle.
        return w != nullptr && w->windowHandle() == window;
    });
}

bool KeyboardControl::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate || type == QEvent::Hide ||
        type == QEvent::WindowStateChange) {
        // A window minimised, hidden or left gets no release of a key still held, and the
        // platform does not always say that the focus went (a window manager that iconifies
        // leaves Qt's focus window as it was): the keys are let go here too.
        auto* const widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->isWindow() && IsWatched(widget->windowHandle()) &&
            (type != QEvent::WindowStateChange || widget->isMinimized())) {
            ReleaseEverything();
            m_station.HoldModifier(false);
        }
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return false;
    }
    // Keys reach a window before any of its widgets, once each; they are taken there.
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr || !IsWatched(window)) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Shift) {
        // Shift held is the deliberate act the on-air guard asks of a move on the camera on
        // program; letting go of it ends that move. The key itself goes on to the widgets.
        if (!key.isAutoRepeat()) {
            m_station.HoldModifier(type == QEvent::KeyPress);
        }
        return false;
    }
    return type == QEvent::KeyPress ? OnKeyPress(key) : OnKeyRelease(key);
}

std::vector<KeyboardControl::HeldKey>::iterator KeyboardControl::FindHeld(const QKeyEvent& key) {
    const PhysicalKey physical = PhysicalKeyOf(key);
    return std::find_if(m_held.begin(), m_held.end(),
                        [physical](const HeldKey& held) { return held.key == physical; });
}

bool KeyboardControl::OnKeyPress(const QKeyEvent& key) {
    if (const auto held = FindHeld(key); held != m_held.end()) {
        // The key is down already: a repeat, flagged or not, and the release before it was one
        // too.
        held->release_at.reset();
        return true;
    }
    const std::optional<Hotkey> hotkey = HotkeyFor(key, QApplication::focusWidget(), m_assigned);
    if (!hotkey) {
        return false;
    }
    const PhysicalKey physical = PhysicalKeyOf(key);
    if (key.isAutoRepeat() || std::find(m_down_before_focus.begin(), m_down_before_focus.end(),
                                        physical) != m_down_before_focus.end()) {
        // Held since before this window had the focus: it starts nothing here.
        return true;
    }
    m_held.push_back({physical, *hotkey, {}});
    if (hotkey->kind == Hotkey::Kind::Move) {
        SendHeldMotion();
    } else {
        RunCommand(*hotkey);
    }
    return true;
}

bool KeyboardControl::OnKeyRelease(const QKeyEvent& key) {
    // Done before the held lookup, because a key that was down before the focus came is not in
    // m_held.
    if (!key.isAutoRepeat()) {
        std::erase(m_down_before_focus, PhysicalKeyOf(key));
    }
    const auto held = FindHeld(key);
    if (held == m_held.end()) {
        return false;
    }
    if (key.isAutoRepeat()) {
        return true;
    }
    if (m_release_grace.count() == 0) {
        m_held.erase(held);
        SendHeldMotion();
        return true;
    }
    // With a grace of 30 ms, a release at 100 ms falls due at 130; a press at 105 clears it and
    // the motion goes on unbroken.
    held->release_at = m_clock() + m_release_grace;
    // A timer already running is left alone, as EndPendingReleases arms it again for what remains.
    // With releases at 100 and 110 ms it fires at 130, drops the first key and starts again for 10
    // ms.
    if (!m_grace_timer.isActive()) {
        m_grace_timer.start(m_release_grace);
    }
    return true;
}

void KeyboardControl::EndPendingReleases() {
    const TimePoint now = m_clock();
    std::erase_if(
        m_held, [now](const HeldKey& held) { return held.release_at && *held.release_at <= now; });
    std::optional<TimePoint> next;
    for (const HeldKey& held : m_held) {
        if (held.release_at && (!next || *held.release_at < *next)) {
            next = held.release_at;
        }
    }
    if (next) {
        // Rounded up so as not to aim short of the deadline: 9.4 ms left becomes 10. A wake that
        // still comes early finds the key pending and arms the timer again.
        m_grace_timer.start(std::chrono::ceil<std::chrono::milliseconds>(*next - now));
    }
    SendHeldMotion();
}

void KeyboardControl::ReleaseEverything() {
    m_held.clear();
    m_grace_timer.stop();
    // A stop goes out only if a motion was sent from here, and m_sent is cleared first so that a
    // nested call finds nothing left to stop.
    if (m_sent) {
        m_sent.reset();
        m_station.Stop();
    }
}

void KeyboardControl::RunCommand(const Hotkey& hotkey) {
    switch (hotkey.kind) {
        case Hotkey::Kind::GoToPreset:
            m_station.Commands().SendGoToPresetNumber(hotkey.preset);
            break;
        case Hotkey::Kind::SetPreset:
            m_station.Commands().SendSetPresetNumber(hotkey.preset);
            break;
        case Hotkey::Kind::PreviousCamera:
        case Hotkey::Kind::NextCamera:
            m_station.SelectNextDevice(hotkey.kind == Hotkey::Kind::NextCamera ? 1 : -1);
            // The camera left behind was stopped; keys still held drive the new one.
            m_sent.reset();
            // With m_sent empty, a motion still held counts as new and is sent; with none held,
            // nothing goes out.
            SendHeldMotion();
            break;
        case Hotkey::Kind::Move:
            break;
    }
}

std::optional<Motion> KeyboardControl::HeldMotion() const {
    const auto latest = std::find_if(m_held.rbegin(), m_held.rend(), [](const HeldKey& held) {
        return held.hotkey.kind == Hotkey::Kind::Move;
    });
    if (latest == m_held.rend()) {
        return std::nullopt;
    }
    if (!DirectionOf(latest->hotkey.motion)) {
        return latest->hotkey.motion;  // zoom or focus: the latest alone
    }
    // Pan and tilt: each axis goes the way of the latest key that points along it.
    Direction combined{0, 0};
    // Left, Up, then Right gives across -1, up 1, then across 1: RightUp. Letting go of Right
    // brings back LeftUp, since Left is still in the list.
    for (const HeldKey& held : m_held) {
        if (held.hotkey.kind != Hotkey::Kind::Move) {
            continue;
        }
        if (const std::optional<Direction> direction = DirectionOf(held.hotkey.motion)) {
            combined.across = direction->across != 0 ? direction->across : combined.across;
            combined.up = direction->up != 0 ? direction->up : combined.up;
        }
    }
    // At least one pan or tilt key was counted and a zero never overwrites an axis, so the result
    // is not {0, 0}.
    return MotionOf(combined);
}

void KeyboardControl::SendHeldMotion() {
    const std::optional<Motion> motion = HeldMotion();
    // The station may have stopped the camera meanwhile (a dialog, another camera picked): what
    // this sent is only what it asked for, not what the camera does.
    if (motion == m_sent && (!motion || m_station.CameraIsMoving())) {
        // Letting go of a preset key with no motion held ends here, without a needless stop.
        return;
    }
    // Recorded first: a message box opened by the send takes the focus, and the stop that
    // follows from that must see what was sent.
    m_sent = motion;
    if (motion) {
        m_station.Move(*motion);
    } else {
        m_station.Stop();
    }
}
