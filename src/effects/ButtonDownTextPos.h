#pragma once
// Press feedback: while its button is held, the button's caption (the first text among the object
// and its children) sits fDownSizeY lower. A non-interactable button never lowers its caption and
// shows it at rest every frame.
// Scene set-up: add it to the button object after the caption child exists; a pointer relay is
// added if the object has none.
#include "platform/Component.h"
#include "platform/Math.h"

namespace cb {
class Button;
class Text;
}  // namespace cb

class ButtonDownTextPos : public cb::Component {
public:
    ButtonDownTextPos() = default;
    explicit ButtonDownTextPos(float _fDownSizeY) : fDownSizeY(_fDownSizeY) {}

    float fDownSizeY = 20;
    cb::Button* bt = nullptr;
    cb::Vec3 vStdPos{0, 0, 0};
    cb::Text* tx = nullptr;

    void OnClickDown(const cb::PointerEvent& _data);
    void OnClickUp(const cb::PointerEvent& _data);

    void onCreate() override;
    void update() override;
};
