#include "ui/Button.h"

#include "engine/Graphic.h"
#include "engine/SceneObject.h"

namespace cb {

Graphic* Button::targetGraphic() const { return target_ ? target_ : object().getComponent<Graphic>(); }

void Button::click() {
    if (interactable_ && isLive() && onClick_) onClick_();
}

void Button::onPointerDown(const PointerEvent&) {
    pressed_ = true;
    applyTint();
}
void Button::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyTint();
}
void Button::onPointerClick(const PointerEvent&) { click(); }
void Button::update() { applyTint(); }
void Button::onDisable() {
    pressed_ = false;
    applyTint();
}

void Button::applyTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (!interactable_)
        g->setTint({0.78f, 0.78f, 0.78f, 0.5f});
    else if (pressed_)
        g->setTint({0.78f, 0.78f, 0.78f, 1.0f});
    else
        g->setTint(Color::white());
}

}  // namespace cb
