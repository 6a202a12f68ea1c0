#pragma once
// Press feedback: while its button is held, the button's caption (the first text among the object
// and its children) sits fDownSizeY lower. A non-interactable button never lowers its caption and
// shows it at rest every frame.
// Scene set-up: add it to the button object after the caption child exists; a pointer relay is
// added if the object has none.
#include "effects/ButtonDownShift.h"

namespace cb {
class Text;
}  // namespace cb

class ButtonDownTextPos : public ButtonDownShift {
public:
    ButtonDownTextPos() = default;
    explicit ButtonDownTextPos(float _fDownSizeY) : ButtonDownShift(_fDownSizeY) {}

    cb::Text* tx = nullptr;

    void onCreate() override;
};
