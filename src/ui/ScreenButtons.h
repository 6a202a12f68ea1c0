#pragma once
// The buttons a person can press on the screen as it is now: live, with the press at the centre of
// the button's rectangle reaching that button (nothing drawn over it takes the press first), in
// reading order (rows top to bottom, each row left to right). The keyboard's focus, the browser's
// accessible mirror of the screen and the touch-target check all walk this one list.
#include <vector>

#include "base/Math.h"

namespace cb {

class Button;
class Engine;

struct ScreenButton {
    Button* button = nullptr;
    // The button's rectangle in screen pixels (origin bottom-left, y up, as the camera's).
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

std::vector<ScreenButton> screenButtons(Engine& engine);

}  // namespace cb
