#pragma once
// The browser's other renderer: the engine's own software drawing (SoftFrame, as the desktop's
// offscreen picture draws) into a picture in the module's memory, and of it only the damaged
// rectangles put into the page's canvas through its 2D context (putImageData). It draws where the
// browser gives no WebGL2 context, where WebGL2 was lost for good, and where WebGL runs in
// software and the 2D path measures faster.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/DrawCommand.h"

namespace cb {
class Camera;
}

namespace cb::web {

class Canvas2d {
public:
    // Takes the 2D context of the page's "#canvas"; null when the browser gives none (the canvas
    // already holds another kind of context).
    static std::unique_ptr<Canvas2d> create();
    ~Canvas2d();

    // Draws `damage` of the frame on the width x height canvas (its size changed: all of it).
    void paint(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage, int width,
               int height);
    // The next paint draws every pixel from its commands alone (nothing kept stands in).
    void forgetKeptPictures();
    // The canvas's pixels as the page shows them, RGBA, top row first.
    std::vector<uint8_t> read() const;
    // Lets go of texts unused for a while.
    void trimTexts();

private:
    struct State;
    Canvas2d();
    std::unique_ptr<State> s_;
};

}  // namespace cb::web
