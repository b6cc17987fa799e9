#pragma once

#include <chrono>
#include <functional>

// Runs work once, after a while, from the event loop of whoever gives it: the keypad's timers in
// the program, a clock the test moves in a test. Everything in the core that waits without
// blocking (a camera's answer time, a stop sent again, the next position query) is given one.
using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
