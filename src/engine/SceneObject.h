#pragma once
// A node of the scene: a name, an own active flag, a transform, components and children.
//
// setActive(true) runs the hooks synchronously before it returns, parents before children:
// onCreate of each component the first time its object is active in the hierarchy, then onEnable.
// setActive(false) runs onDisable the same way. Destruction is queued until the end of the frame.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace cb {

class SceneObject {
public:
    explicit SceneObject(std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // "Root/Child/Grandchild"
    [[nodiscard]] std::string path() const;

    Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }

    [[nodiscard]] SceneObject* parent() const { return parent_; }
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    [[nodiscard]] size_t childCount() const { return children_.size(); }
    [[nodiscard]] SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Creates a child at the end of the list; it is active by its own flag.
    SceneObject& addChild(std::string name);
    // Moves this object under another parent (keeping its local transform).
    void setParent(SceneObject& newParent);
    [[nodiscard]] int siblingIndex() const;
    void setAsLastSibling();
    void setAsFirstSibling();
    // A direct child by name, or a descendant by "A/B/C".
    [[nodiscard]] SceneObject* find(const std::string& path) const;
    // The first descendant (or self) with this name, depth first.
    SceneObject* findDeep(const std::string& name);

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const;
    void setActive(bool active);

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    [[nodiscard]] T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Takes a component off this object at the end of the frame (at once when no engine runs):
    // it gets onDisable when live and onDestroy when created, then it is freed.
    void removeComponent(Component& c);

    // Queues this object (and its children) for destruction at the end of the frame.
    void destroy();
    [[nodiscard]] bool isDestroyed() const { return destroyPending_; }

    // Engine use: run the activation or deactivation hooks for this subtree.
    void refreshLiveState();
    // Engine use: remove and free a destroyed child.
    void removeChild(SceneObject* child);
    void runDestroyHooks();
    // Engine use: run the hooks of a component queued for removal and free it.
    void eraseComponent(Component* c);

private:
    void attach(std::unique_ptr<Component> c);
    std::unique_ptr<SceneObject> detachFromParent();

    std::string name_;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
};

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace cb
