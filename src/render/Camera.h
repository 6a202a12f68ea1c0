#pragma once
// The main camera: shows a 16:9 world area (1920 x 1080 units, centred on the camera's position)
// inside its viewport rectangle, given in normalised screen coordinates (0..1, origin bottom-left).
#include <functional>

#include "base/Math.h"

namespace cb {

class Camera {
public:
    static constexpr float kWorldWidth = 1920.0f;
    static constexpr float kWorldHeight = 1080.0f;

    [[nodiscard]] Rect viewport() const { return viewport_; }
    void setViewport(Rect r) { viewport_ = r; }
    [[nodiscard]] Vec3 position() const { return position_; }
    void setPosition(Vec3 p) { position_ = p; }

    // When set (the default), the engine letterboxes the viewport to 16:9 every frame. A scene
    // that fits the viewport itself turns this off.
    [[nodiscard]] bool autoFit() const { return autoFit_; }
    void setAutoFit(bool on) { autoFit_ = on; }
    // The letterboxed 16:9 viewport for a screen of this size.
    static Rect fitViewport(Rect current, int screenWidth, int screenHeight);
    // A scene component that fits the viewport itself installs its fit here (and an empty one when
    // it stops): the engine runs it every frame as soon as it knows the screen's size, before any
    // input of the frame is delivered, so a press in the first frame after a resize (a turned
    // phone, a browser's address bar) maps through the viewport the frame is drawn with.
    void setFit(std::function<void(Camera&)> fit) { fit_ = std::move(fit); }
    // Takes the screen's size and fits the viewport to it: the installed fit, else the letterbox
    // when autoFit is on.
    void fitScreen(int w, int h);

    void setScreenSize(int w, int h) {
        screenW_ = w;
        screenH_ = h;
    }
    [[nodiscard]] int screenWidth() const { return screenW_; }
    [[nodiscard]] int screenHeight() const { return screenH_; }

    // The viewport in screen pixels.
    [[nodiscard]] Rect pixelRect() const;
    // Screen pixels per world unit, horizontally and vertically.
    [[nodiscard]] Vec2 pixelsPerUnit() const;
    [[nodiscard]] Vec3 screenToWorld(Vec3 screen) const;
    [[nodiscard]] Vec3 worldToScreen(Vec3 world) const;

private:
    Rect viewport_{0, 0, 1, 1};
    Vec3 position_{0, 0, -10};
    bool autoFit_ = true;
    std::function<void(Camera&)> fit_;
    int screenW_ = 1280, screenH_ = 720;
};

}  // namespace cb
