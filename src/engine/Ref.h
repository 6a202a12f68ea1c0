#pragma once
// A reference to a component that cannot dangle: it reads as null once the component is gone
// (its object destroyed, the component removed, the scene reloaded). Reads like a pointer:
//
//     cb::Ref<MsgBalloonCtr> balloon = &component;
//     if (MsgBalloonCtr* b = balloon) b->SetMsg("...");
//
// The type may be only declared where a Ref is held; setting one needs the full type.
#include <cstddef>
#include <memory>

#include "engine/Component.h"

namespace cb {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* component) { reset(component); }
    Ref& operator=(T* component) {
        reset(component);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset(T* component = nullptr) {
        ptr_ = component;
        life_ = component ? static_cast<const Component*>(component)->lifeToken() : nullptr;
    }

    // The component while it exists, null afterwards.
    [[nodiscard]] T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const Component::LifeToken> life_;
};

}  // namespace cb
