#include "effects/CameraResolution.h"

#include "engine/Engine.h"

void CameraResolution::onEnable() {
    cb::Camera& cam = cb::Engine::get().camera();
    cam.setAutoFit(false);
    nLastCase = -1;
    // The engine fits the viewport with this as soon as it knows a frame's screen size, before the
    // frame's presses are delivered; the per-frame update then finds it fitted already.
    cam.setFit([this](cb::Camera& c) { Fit(c); });
}

void CameraResolution::onDisable() {
    if (!cb::Engine::exists()) return;
    cb::Camera& cam = cb::Engine::get().camera();
    cam.setFit({});
    cam.setAutoFit(true);
}

void CameraResolution::update() { Fit(cb::Engine::get().camera()); }

void CameraResolution::Fit(cb::Camera& cam) {
    int w = cam.screenWidth(), h = cam.screenHeight();
    if (w <= 0 || h <= 0) return;
    cb::Rect rect = cam.viewport();
    float a = (float(w) / float(h)) / 1.7777778f;
    int nCase = a < 1.0f ? 0 : 1;
    // Each case writes two values and keeps the other two. A window that changes between a
    // narrower and a wider shape would keep the other case's band, so it starts from the full
    // screen then.
    if (nLastCase >= 0 && nCase != nLastCase) rect = {0, 0, 1, 1};
    if (nCase == 0) {
        rect.h = a;
        rect.y = (1.0f - a) * 0.5f;
    } else {
        rect.w = 1.0f / a;
        rect.x = (1.0f - 1.0f / a) * 0.5f;
    }
    cam.setViewport(rect);
    nLastCase = nCase;
}
