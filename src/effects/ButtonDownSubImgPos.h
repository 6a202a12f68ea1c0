#pragma once
// Press feedback: while its button is held, the button's icon (the second image among the object
// and its children; the first is the button's own) sits fDownSizeY lower. A non-interactable
// button never lowers its icon and shows it at rest every frame.
// Scene set-up: add it to the button object after the icon child exists (the icon is looked up
// and its resting place read when the component is created); a pointer relay is added if the
// object has none. Code that moves the icon's resting place calls SetSTDPos.
#include "effects/ButtonDownShift.h"

namespace cb {
class Image;
}  // namespace cb

class ButtonDownSubImgPos : public ButtonDownShift {
public:
    ButtonDownSubImgPos() = default;
    explicit ButtonDownSubImgPos(float _fDownSizeY) : ButtonDownShift(_fDownSizeY) {}

    cb::Image* SubImg = nullptr;

    void SetSTDPos(cb::Vec3 _vPos);
    void onCreate() override;
};
