#pragma once
// What the two press-feedback components (ButtonDownSubImgPos for a button's icon,
// ButtonDownTextPos for its caption) share: while the button is held, one child sits fDownSizeY
// below its resting place; a non-interactable button never lowers it and shows it at rest every
// frame. A subclass finds the child on creation and hands it to Bind.
#include "engine/Component.h"
#include "base/Math.h"

namespace cb {
class Button;
class Transform;
}  // namespace cb

class ButtonDownShift : public cb::Component {
public:
    float fDownSizeY = 20;
    cb::Button* bt = nullptr;
    cb::Vec3 vStdPos{0, 0, 0};

    void OnClickDown(const cb::PointerEvent& _data);
    void OnClickUp(const cb::PointerEvent& _data);
    void update() override;

protected:
    ButtonDownShift() = default;
    explicit ButtonDownShift(float _fDownSizeY) : fDownSizeY(_fDownSizeY) {}
    // Takes the button on this object, remembers `moved`'s resting place and listens to presses
    // (a pointer relay is added when the object has none).
    void Bind(cb::Button& button, cb::Transform& moved);

private:
    cb::Transform* moved_ = nullptr;
};
