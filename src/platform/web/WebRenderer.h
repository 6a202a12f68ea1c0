#pragma once
// The browser backend's renderer half: what draws the engine's frames into the page's canvas.
// Two draw: WebGL2 (WebGlRenderer.h) and the engine's own software drawing put through the 2D
// context (WebCanvas2d.h). The window half (WebBackend.cpp) takes the page's input, sizes the
// canvas, runs the frame loop, and hands each changed frame to the one that draws.
#include <cstdint>
#include <vector>

#include "render/DrawCommand.h"

namespace cb {
class Camera;
}

namespace cb::web {

class WebRenderer {
public:
    virtual ~WebRenderer() = default;
    // Draws `damage` of the frame on the width x height canvas (its size changed: all of it); the
    // rest of the canvas keeps its picture.
    virtual void paint(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage, int width,
                       int height) = 0;
    // The next paint draws every pixel from its commands alone (nothing kept stands in).
    virtual void forgetKeptPictures() {}
    // The canvas's pixels as the page shows them, RGBA, top row first.
    [[nodiscard]] virtual std::vector<uint8_t> read() const = 0;
    // After each frame drawn (the text cache's policy, render/TextCache.h).
    virtual void endFrame() = 0;
    // False while it cannot draw (WebGL2's context is lost): frames are then left out, and the
    // whole picture is drawn once it can again.
    [[nodiscard]] virtual bool drawing() const { return true; }
};

}  // namespace cb::web
