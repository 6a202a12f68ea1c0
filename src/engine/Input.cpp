#include "engine/Input.h"

#include <algorithm>

namespace cb {

bool Input::getKeyDown(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

void Input::fingerDown(int id, Vec2 pos) { queue_.push_back({RawPointerEvent::Down, id, pos}); }
void Input::fingerMove(int id, Vec2 pos) { queue_.push_back({RawPointerEvent::Move, id, pos}); }
void Input::fingerUp(int id, Vec2 pos) { queue_.push_back({RawPointerEvent::Up, id, pos}); }
void Input::hover(Vec2 pos) {
    if (primary_ < 0) pointer_ = pos;
}
void Input::keyDown(Key k) { pendingKeys_.push_back(k); }

void Input::cancelAll() {
    for (auto& f : fingers_)
        if (f.down) queue_.push_back({RawPointerEvent::Up, f.id, f.pos});
}

void Input::setHeld(bool held) {
    if (held && !held_) cancelAll();
    held_ = held;
}

bool Input::isFingerDown(int id) const {
    for (auto& f : fingers_)
        if (f.id == id && f.down) return true;
    return false;
}

void Input::keepTopLeft(int oldHeight, int newHeight) {
    const float dy = float(newHeight - oldHeight);
    for (auto& f : fingers_)
        if (!f.ended) f.pos.y += dy;
    pointer_.y += dy;
}

void Input::beginFrame() {
    keys_.clear();
    if (held_) {
        // Only the lifts of fingers that are down go through (those cancelAll queued).
        pendingKeys_.clear();
        pendingScroll_ = 0;
        std::erase_if(queue_, [&](const RawPointerEvent& e) {
            return e.kind != RawPointerEvent::Up || !isFingerDown(e.fingerId);
        });
    }
    for (Key k : pendingKeys_)
        if (!capture_ || !capture_(k)) keys_.push_back(k);
    pendingKeys_.clear();
    scroll_ = pendingScroll_;
    pendingScroll_ = 0;
    framePointer_.clear();

    // Fingers that ended last frame leave the list now.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.ended; }),
                   fingers_.end());
    for (auto& f : fingers_) {
        f.lastFramePos = f.pos;
        f.beganThisFrame = false;
    }

    for (const auto& e : queue_) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.fingerId; });
        switch (e.kind) {
            case RawPointerEvent::Down:
                if (it != fingers_.end() && it->down) break;  // already down
                if (it != fingers_.end()) fingers_.erase(it);
                fingers_.push_back({e.fingerId, e.position, e.position, true, true, false});
                if (primary_ < 0) primary_ = e.fingerId;
                break;
            case RawPointerEvent::Move:
                if (it == fingers_.end() || !it->down) continue;
                it->pos = e.position;
                break;
            case RawPointerEvent::Up:
                if (it == fingers_.end() || !it->down) continue;
                it->pos = e.position;
                it->down = false;
                it->ended = true;
                break;
        }
        if (e.fingerId == primary_) {
            framePointer_.push_back(e);
            pointer_ = e.position;
            if (e.kind == RawPointerEvent::Up) primary_ = -1;
        }
    }
    queue_.clear();

    touches_.clear();
    for (auto& f : fingers_) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        t.deltaPosition = f.pos - f.lastFramePos;
        if (f.ended)
            t.phase = TouchPhase::Ended;
        else if (f.beganThisFrame)
            t.phase = TouchPhase::Began;
        else if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0)
            t.phase = TouchPhase::Moved;
        else
            t.phase = TouchPhase::Stationary;
        touches_.push_back(t);
    }
}

}  // namespace cb
