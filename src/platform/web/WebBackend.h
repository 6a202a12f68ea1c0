#pragma once
// The browser backend: draws through WebGL2 into the page's canvas at the device's pixel ratio,
// takes touches, mouse, wheel and keys from the canvas, plays sound through Web Audio, and runs
// the engine from the browser's animation frames. This header is free of emscripten, so the
// app's browser entry point can use it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Backend.h"
#include "base/Math.h"

namespace cb {
class Engine;
}

namespace cb::web {

// Creates the backend on the page's "#canvas". Throws std::runtime_error when the browser gives
// no WebGL2 context.
std::unique_ptr<Backend> createWebBackend();

// Waits for the page (the asset bundle, the fonts, the stored colourings' folder), then runs
// `start` once; the page shows a message and nothing starts when `start` throws.
void whenPageReady(std::function<void()> start);

// A parameter of the page's address ("?lang=ko&sketch=3"), or none.
std::optional<std::string> pageParameter(const std::string& name);
// Whether the person asked the browser for calm motion (prefers-reduced-motion: reduce).
bool prefersReducedMotion();

// Whether IndexedDB took the stored colourings' folder at start-up (false: a private window that
// refuses storage; colourings then last for the session only).
bool storageAvailable();
// What to do when a copy to IndexedDB fails (the app shows a message).
void onStorageFailure(std::function<void(const std::string& why)> handler);

// A picture the person chose (the page's file picker or camera, or a file dropped on the page)
// that the page refused before it reached the app: what was wrong, and what the file claimed.
// A picture the page decoded arrives in Input as a dropped picture (cb::DroppedPicture).
struct PictureRefusal {
    // OutOfMemory: decoded, but the module's memory could not take its pixels (width x height
    // are the pixels it would have handed over).
    enum Kind { NotAPicture, FileTooLarge, TooManyPixels, PngCutShort, JpegCutShort, OutOfMemory } kind = NotAPicture;
    double bytes = 0;
    int64_t width = 0, height = 0;
};
// Who tells the person (the app shows the message).
void onPictureRefused(std::function<void(const PictureRefusal&)> handler);

// A tap at a point of the screen (pixels, origin bottom-left), taken in a frame run at once, as a
// lifted finger's is: the accessible mirror presses a button this way (WebAccess.h).
void tapAt(Vec2 screen);

// Runs the engine on the browser's animation frames (no busy loop: the browser calls once per
// display refresh and not at all while the page is hidden). Returns at once; the page keeps
// running the engine.
void runMainLoop(Engine& engine);

}  // namespace cb::web
