#include "engine/EventSystem.h"

#include "render/Camera.h"
#include "engine/Graphic.h"
#include "engine/SceneObject.h"

namespace cb {
namespace {
void collect(SceneObject& o, std::vector<Graphic*>& out) {
    if (!o.activeSelf()) return;
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isLive() && g->raycastTarget()) out.push_back(g);
    for (size_t i = 0; i < o.childCount(); ++i) collect(*o.child(i), out);
}

void deliver(SceneObject* target, uint32_t mask, const PointerEvent& e) {
    if (!target) return;
    std::vector<Component*> takers;
    for (auto& c : target->components())
        if (c->isLive() && (c->pointerEvents() & mask)) takers.push_back(c.get());
    for (Component* c : takers) {
        if (!c->isLive()) continue;
        switch (mask) {
            case kPointerDown: c->onPointerDown(e); break;
            case kPointerUp: c->onPointerUp(e); break;
            case kPointerClick: c->onPointerClick(e); break;
            case kPointerDrag: c->onDrag(e); break;
            default: break;
        }
    }
}
}  // namespace

Graphic* EventSystem::raycast(SceneObject& root, const Camera& camera, Vec2 screen) const {
    if (!root.activeInHierarchy()) return nullptr;
    std::vector<Graphic*> all;
    collect(root, all);
    Vec2 world = camera.screenToWorld({screen.x, screen.y, 0}).xy();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->hitTest(world)) return *it;
    return nullptr;
}

SceneObject* EventSystem::handlerFor(SceneObject* start, uint32_t mask) {
    for (SceneObject* o = start; o; o = o->parent())
        for (auto& c : o->components())
            if (c->isLive() && (c->pointerEvents() & mask)) return o;
    return nullptr;
}

void EventSystem::forget(SceneObject* obj) {
    for (SceneObject** p : {&press_, &click_, &drag_}) {
        for (SceneObject* o = *p; o; o = o->parent())
            if (o == obj) {
                *p = nullptr;
                break;
            }
    }
}

void EventSystem::process(SceneObject& root, const Camera& camera, const Input& input) {
    const std::vector<RawPointerEvent>& events = input.pointerEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        const RawPointerEvent& raw = events[i];
        // Drags are per frame: a run of motion of one pointer is one drag to where it ended, with
        // the whole movement as its delta, however many raw events the device sent.
        if (raw.kind == RawPointerEvent::Move && i + 1 < events.size() && events[i + 1].kind == RawPointerEvent::Move &&
            events[i + 1].fingerId == raw.fingerId)
            continue;
        PointerEvent e;
        e.position = raw.position;
        e.pointerId = raw.fingerId;
        switch (raw.kind) {
            case RawPointerEvent::Down: {
                Graphic* hit = raycast(root, camera, raw.position);
                SceneObject* start = hit ? &hit->object() : nullptr;
                pressPos_ = lastPos_ = raw.position;
                e.pressPosition = pressPos_;
                press_ = handlerFor(start, kPointerDown | kPointerUp);
                click_ = handlerFor(start, kPointerClick);
                drag_ = handlerFor(start, kPointerDrag);
                deliver(press_, kPointerDown, e);
                break;
            }
            case RawPointerEvent::Move: {
                e.pressPosition = pressPos_;
                e.delta = raw.position - lastPos_;
                lastPos_ = raw.position;
                if (drag_ && drag_->activeInHierarchy()) deliver(drag_, kPointerDrag, e);
                break;
            }
            case RawPointerEvent::Up: {
                e.pressPosition = pressPos_;
                e.delta = raw.position - lastPos_;
                SceneObject* press = press_;
                SceneObject* click = click_;
                press_ = click_ = drag_ = nullptr;
                if (press) deliver(press, kPointerUp, e);
                if (click) {
                    Graphic* hit = raycast(root, camera, raw.position);
                    SceneObject* under = handlerFor(hit ? &hit->object() : nullptr, kPointerClick);
                    if (under == click) deliver(click, kPointerClick, e);
                }
                break;
            }
        }
    }
}

}  // namespace cb
