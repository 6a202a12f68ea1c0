#include "menus/MenuPressScale.h"

#include <cmath>

#include "ui/Button.h"
#include "engine/SceneObject.h"

void MenuPressScale::onEnable() {
    rest_ = transform().localScale();
    current_ = 1.0f;
}

void MenuPressScale::update() {
    auto* button = getComponent<cb::Button>();
    const float target = button && button->isPressed() && button->interactable() ? fPressedScale : 1.0f;
    current_ += (target - current_) * fEase;
    if (std::fabs(current_ - target) < 0.002f) current_ = target;
    transform().setLocalScale({rest_.x * current_, rest_.y * current_, rest_.z});
}

void MenuPressScale::onDisable() {
    current_ = 1.0f;
    transform().setLocalScale(rest_);
}
