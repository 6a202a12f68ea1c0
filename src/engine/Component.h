#pragma once
// Base of everything that lives on a scene object.
//
// Hooks, in the order the engine calls them:
//   onCreate   once, the first time the object is active in the hierarchy (even if disabled)
//   onEnable   each time the component becomes live (object active in hierarchy and enabled)
//   onStart    once, before the component's first per-frame update
//   update     every frame while live
//   onDisable  each time it stops being live
//   onApplicationPause(paused)   when the app goes to the background or comes back
//   onDestroy  once, when its object is destroyed (only if it was created)
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math.h"

namespace cb {

class SceneObject;
class Transform;
struct DrawCommand;
struct DrawContext;

struct PointerEvent {
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the previous event
    int pointerId = 0;
};

enum PointerEventMask : uint32_t {
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kPointerDrag = 1u << 3,
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() {
        if (life_) life_->alive = false;
    }

    // Shared by every cb::Ref to this component; `alive` turns false when the component goes.
    struct LifeToken {
        bool alive = true;
    };
    const std::shared_ptr<LifeToken>& lifeToken() const {
        if (!life_) life_ = std::make_shared<LifeToken>();
        return life_;
    }

    SceneObject& object() const { return *object_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Active in the hierarchy and enabled: receiving per-frame updates.
    bool isLive() const { return live_; }
    bool isCreated() const { return created_; }

    template <class T>
    T* getComponent() const;

    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onApplicationPause(bool paused) {}
    virtual void onDestroy() {}
    // What the component shows: appends its draw commands (the widgets of Graphic.h do; most
    // components show nothing). Called for live components, in window order.
    virtual void emitDraws(const DrawContext&, std::vector<DrawCommand>&) const {}

    // UI events from the event system. A component says which it takes with pointerEvents().
    virtual uint32_t pointerEvents() const { return 0; }
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;
    bool destroyed_ = false;
    mutable std::shared_ptr<LifeToken> life_;
};

}  // namespace cb
