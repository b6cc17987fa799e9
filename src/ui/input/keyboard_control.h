#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "input/assigned_keys.h"
#include "input/key_bindings.h"
#include "motion_control.h"
#include "widgets/physical_key.h"

class Station;

class QKeyEvent;
class QWidget;
class QWindow;

// The hotkey a key stands for while the given widget has the focus, or nothing when the key is
// not a hotkey there: keys that the focused control needs keep their meaning (see KeptBy). The
// operator's own keys, when given, come before the built-in ones.
std::optional<Hotkey> HotkeyFor(const QKeyEvent& key, const QWidget* focus,
                                const std::vector<AssignedKey>* assigned = nullptr);

// The keyboard as a camera control while the keypad or the extended window is the active window.
// A motion key sends exactly one frame when it goes down and the last motion key up sends one
// stop, however long it is held; with two held, the later one's direction joins the earlier one's
// (two arrows give a diagonal) or replaces it (opposite directions, or zoom after pan).
//
// A held key is the physical key: a press of a key already held is a repeat, whatever NumLock or
// Shift did meanwhile, and a key already down when the window got the focus starts nothing.
// X11 repeats a held key as release/press pairs that Qt does not always flag as repeats. With
// the server's detectable auto-repeat on there are no such pairs; without it a release counts
// only when no press of the same key follows within the release grace.
class KeyboardControl final : public QObject {
    Q_OBJECT

public:
    // How long a release waits for the press that would make it half of a repeat pair. The
    // pair arrives together, so a few milliseconds would do; this leaves room for a busy loop.
    static constexpr std::chrono::milliseconds kRepeatPairGrace{30};

    // What release times are read from: the steady clock, unless a test moves one by hand.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    KeyboardControl(Station& station, std::chrono::milliseconds release_grace,
                    QObject* parent = nullptr, Clock clock = std::chrono::steady_clock::now);
    // Any motion still held is stopped.
    ~KeyboardControl() override;

    // The keys of this window drive the camera while it is the active window.
    void Watch(QWidget& window);
    // The operator's own keys (assigned_keys.h), as they stand at each press from now on.
    void UseAssignedKeys(const std::vector<AssignedKey>* keys) { m_assigned = keys; }
    // Lets go of the keys whose release grace is over by the clock, and sends what that changes.
    // The grace timer calls this; a test that moves the clock itself calls it too.
    void EndPendingReleases();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldKey {
        PhysicalKey key;
        Hotkey hotkey;
        // Set while its release waits out the grace.
        std::optional<std::chrono::steady_clock::time_point> release_at;
    };

    bool IsWatched(const QWindow* window) const;
    bool OnKeyPress(const QKeyEvent& key);
    bool OnKeyRelease(const QKeyEvent& key);
    std::vector<HeldKey>::iterator FindHeld(const QKeyEvent& key);
    void RunCommand(const Hotkey& hotkey);
    void ReleaseEverything();
    void SendHeldMotion();
    std::optional<Motion> HeldMotion() const;

    Station& m_station;
    const std::vector<AssignedKey>* m_assigned = nullptr;
    std::chrono::milliseconds m_release_grace;
    Clock m_clock;
    std::vector<QPointer<QWidget>> m_windows;
    std::vector<HeldKey> m_held;  // in the order they went down
    // Keys that were down when a watched window got the focus: they start nothing until they
    // have been let go.
    std::vector<PhysicalKey> m_down_before_focus;
    std::optional<Motion> m_sent;
    QTimer m_grace_timer;
};
