#pragma once
// A clickable widget: a press and a release over the same button call its click handler, when the
// button is interactable. Its target graphic (the image on the same object by default) is tinted
// while pressed and while not interactable.
#include <functional>

#include "engine/Component.h"

namespace cb {

class Graphic;

class Button : public Component {
public:
    using Handler = std::function<void()>;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    void setOnClick(Handler h) { onClick_ = std::move(h); }
    const Handler& onClick() const { return onClick_; }
    void setTargetGraphic(Graphic* g) { target_ = g; }
    Graphic* targetGraphic() const;
    bool isPressed() const { return pressed_; }
    // Calls the handler as a click would (when interactable).
    void click();

    uint32_t pointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    void update() override;
    void onDisable() override;

private:
    void applyTint();
    bool interactable_ = true;
    bool pressed_ = false;
    Handler onClick_;
    Graphic* target_ = nullptr;
};

}  // namespace cb
