#pragma once
// The SDL backends: a real window, or an offscreen software renderer that needs no display.
// This header is free of SDL so the app's entry point can choose a backend.
#include <memory>
#include <string>

#include "platform/Backend.h"

namespace cb {

struct SdlBackendConfig {
    bool offscreen = false;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    std::string title = "Colorbook";
    bool silent = false;  // no audio device (offscreen runs are silent)
};

// Creates the backend; throws std::runtime_error when it cannot (a window without a display).
std::unique_ptr<Backend> createSdlBackend(const SdlBackendConfig& config);

// Whether a window can be opened here (a display server answers).
bool sdlDisplayAvailable();

}  // namespace cb
