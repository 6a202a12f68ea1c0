#pragma once
// The SDL backends: a real window, or an offscreen software renderer that needs no display.
// This header is free of SDL so the app's entry point can choose a backend.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Backend.h"

namespace cb {

struct SdlBackendConfig {
    bool offscreen = false;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::string title = "Colorbook";
    bool silent = false;  // no audio device (offscreen runs are silent)
    // Offscreen: take every frame that changed, as a window does, drawing its damage into the
    // picture (tests and benchmarks of partial redraws); otherwise only frames asked for.
    bool drawEveryFrame = false;
    // A window: the video driver to start, by name ("x11", "wayland"); empty lets SDL choose.
    std::string videoDriver;
};

// No display server answers, so no window can open (an offscreen backend still can).
class NoDisplayError : public std::runtime_error {
public:
    explicit NoDisplayError(const std::string& reason) : std::runtime_error("no display available: " + reason) {}
};

// Creates the backend. Throws NoDisplayError when a window is asked for and there is no display,
// and std::runtime_error naming the step for any other failure (window, renderer, fonts).
std::unique_ptr<Backend> createSdlBackend(const SdlBackendConfig& config);

// Posts an event that ends a window backend's wait for input; safe from any thread (the signal
// thread calls it, see platform/QuitSignals.h). Does nothing where no SDL events run.
void wakeSdlEventWait();

// A message box of its own (no window needed), for what must be said before a window opens.
void showSdlMessage(const std::string& title, const std::string& text);

}  // namespace cb
