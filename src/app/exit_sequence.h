#pragma once

#include <chrono>

class RemoteControl;
class Station;

// How long the program waits at its end for the stops to be taken.
inline constexpr std::chrono::milliseconds kStopWait{1000};

// Every way the program ends goes through here, Escape, Exit and the window manager as well as
// SIGTERM, SIGINT and SIGHUP: no remote request is taken any more, every camera that moves gets
// its stop through the owner, and the program waits, at most kStopWait, while a camera that
// answers its messages has not yet answered them (one on a line that answers nothing is done
// once the line took its stop; the serial line's queue is emptied when the station goes).
// Returns once it may exit. Safe to run again: what is stopped stays stopped.
void StopEveryCameraBeforeExit(Station& station, RemoteControl& remote);
