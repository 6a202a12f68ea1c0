#pragma once
// Quit requests from the system: SIGHUP, SIGTERM, SIGINT and SIGQUIT end the run the way a quit
// from the app does (every active object is deactivated with its hooks, so each screen stores what
// it stores), in every backend. Nothing runs in a signal handler: install() blocks the four
// signals in the calling thread (call it first thing in main, before any other thread starts, so
// that every thread inherits the mask) and starts one thread that takes them with sigwait().
// The engine polls caught() each frame; the wake callback lets a backend's idle wait return at
// once. A second signal after the first ends the process straight away (status 128 + signal).
//
// A browser has no signals: there everything here does nothing.
#include <functional>

namespace cb::QuitSignals {

void install();
// The first of the four signals received since install(), or 0.
int caught();
// Called from the signal thread when the first signal arrives (e.g. to post an event that ends a
// backend's wait for input). Must be safe to call from another thread.
void setWake(std::function<void()> wake);
// The signal's name: "SIGTERM" for SIGTERM.
const char* name(int signal);

// Tests: as if `signal` had been received (0 clears it).
void setCaughtForTest(int signal);

}  // namespace cb::QuitSignals
