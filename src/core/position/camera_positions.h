#pragma once

#include <functional>
#include <map>
#include <memory>

#include "position/position_watch.h"
#include "timing/scheduler.h"

// Where every camera that can tell points: the keypad's own camera asked every second, and each
// other camera that was sent a command this run (by the keypad or a remote client) asked every
// few seconds, so that an overview of the site shows them all. Each camera's asking follows
// PositionWatch's rules: nothing before the camera is commanded, nothing more once it failed to
// answer, nothing on a row that turns the asking off.
class CameraPositions {
public:
    // What a camera is asked and on which route; no queries when it cannot be asked.
    struct Asking {
        Route route;
        std::vector<WireFrame> queries;
        bool allowed = false;
    };
    struct Hooks {
        // Sends one query frame to the camera on the route; false when the link did not take it.
        std::function<bool(int camera, const Route&, const WireFrame&)> send;
        // Whether a frame of the operator's waits on the route.
        std::function<bool(const Route&)> busy;
        Scheduler after;
        // How the camera is asked now (its route in the settings in use).
        std::function<Asking(int camera)> asking;
        // What is known of the camera changed.
        std::function<void(int camera)> changed;
    };

    explicit CameraPositions(Hooks hooks) : m_hooks(std::move(hooks)) {}

    // The keypad drives the camera from now on. A camera picked anew starts afresh (see
    // PositionWatch::Watch); the one it drove before goes on being asked, less often.
    void PickKeypadCamera(int camera, bool anew);
    // The settings changed: every camera is asked on its route in them, keeping what is known
    // where the route stayed.
    void Reconfigure();
    // A command went to the camera: it is asked from now on.
    void Commanded(int camera);
    // An answer came in on the route: it counts for the camera asked on that route.
    void Heard(const Route& from, const HeardPosition& heard);
    // An answer came in on the serial line, or to the keypad's listening port, which cannot tell
    // who sent it but by its wire address: it counts for the keypad's camera on that way, and on
    // the serial line for any camera of its address there.
    void HeardOn(TransportKind way, const HeardPosition& heard);
    void WentToPreset(int camera, int preset);
    void Moved(int camera);

    // What is known of the keypad's camera.
    const PositionWatch::Known& Current() const;
    // What is known of every camera that answered since it was last picked anew.
    std::map<int, PositionWatch::Known> Answered() const;

private:
    PositionWatch& WatchOf(int camera);
    void Rewatch(int camera, PositionWatch& watch, bool anew);

    Hooks m_hooks;
    int m_keypad_camera = 0;
    std::map<int, std::unique_ptr<PositionWatch>> m_watches;
};
