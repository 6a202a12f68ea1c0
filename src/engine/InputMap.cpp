#include "engine/InputMap.h"

namespace cb {

KeyAction keyAction(const KeyStroke& s) {
    using N = KeyStroke::Name;
    if (s.name == N::Escape || s.name == N::PhoneBack)
        return {true, s.repeat ? std::nullopt : std::optional(Key::Back)};
    if ((s.ctrl || s.system) && !s.alt) {
        if (s.name == N::Z) return {true, s.shift ? Key::Redo : Key::Undo};
        if (s.name == N::Y) return {true, Key::Redo};
    }
    if (s.ctrl || s.alt || s.system) return {};
    switch (s.name) {
        case N::Tab: return {true, s.shift ? Key::Previous : Key::Next};
        case N::Enter:
        case N::Space: return {true, s.repeat ? std::nullopt : std::optional(Key::Press)};
        case N::Left: return {true, Key::Left};
        case N::Right: return {true, Key::Right};
        case N::Up: return {true, Key::Up};
        case N::Down: return {true, Key::Down};
        default: return {};
    }
}

float wheelNotches(double deltaY, WheelUnit unit) {
    const double notches = unit == WheelUnit::Pixels  ? deltaY / 100.0
                           : unit == WheelUnit::Lines ? deltaY / 3.0
                                                      : deltaY;
    return float(-notches);
}

void PointerFingers::press(Input& input, Button button, Vec2 at) {
    last_ = at;
    if (button == Button::Left) input.fingerDown(kMouseFinger, at);
    if (button == Button::Right) gestures_.rightDown(input, at);
}

void PointerFingers::release(Input& input, Button button, Vec2 at) {
    if (button == Button::Left) input.fingerUp(kMouseFinger, at);
    if (button == Button::Right) gestures_.rightUp(input, at);
}

void PointerFingers::move(Input& input, bool leftHeld, bool rightHeld, Vec2 at) {
    last_ = at;
    if (leftHeld)
        input.fingerMove(kMouseFinger, at);
    else
        input.hover(at);
    if (rightHeld) gestures_.rightMove(input, at);
}

void PointerFingers::wheel(Input& input, float notches, Vec2 at, int width, int height) {
    input.scroll(notches);
    gestures_.wheel(input, notches, at, width, height);
}

int PointerFingers::touchFinger(int64_t touch) {
    if (auto it = touches_.find(touch); it != touches_.end()) return it->second;
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [k, v] : touches_)
            if (v == id) taken = true;
        if (!taken) break;
    }
    touches_[touch] = id;
    return id;
}

}  // namespace cb
