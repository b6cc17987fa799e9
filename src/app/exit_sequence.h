#pragma once

#include <chrono>

class RemoteControl;
class Station;

// How long the program waits at its end for the stops to be taken.
inline constexpr std::chrono::milliseconds kStopWait{1000};

// Every way the program ends goes through here, Escape, Exit and the window manager as well as
// SIGTERM, SIGINT and SIGHUP: no remote request is taken any more, every camera that moves gets
// its stop through the owner, and the program waits, at most kStopWait, until every stop was
// taken: by the camera where it answers, by the line where it does not (a stop its link cannot
// send now is owed, and not waited for).
// Returns once it may exit. Safe to run again: what is stopped stays stopped.
void StopEveryCameraBeforeExit(Station& station, RemoteControl& remote);
