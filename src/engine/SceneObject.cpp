#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"

namespace cb {

Transform& Component::transform() const { return object_->transform(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->refreshLiveState();
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    if (!parent_ || !parent_->parent_) return name_;  // the scene's hidden root has no name in paths
    return parent_->path() + "/" + name_;
}

SceneObject& SceneObject::addChild(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    child->parent_ = this;
    SceneObject& ref = *child;
    children_.push_back(std::move(child));
    // A new child with no components has nothing to run yet; its hooks run as components arrive.
    return ref;
}

std::unique_ptr<SceneObject> SceneObject::detachFromParent() {
    if (!parent_) return nullptr;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
    if (it == sib.end()) return nullptr;
    std::unique_ptr<SceneObject> self = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    return self;
}

void SceneObject::setParent(SceneObject& newParent) {
    if (&newParent == parent_) return;
    for (SceneObject* p = &newParent; p; p = p->parent_)
        if (p == this) return;  // refuse cycles
    auto self = detachFromParent();
    if (!self) return;
    parent_ = &newParent;
    newParent.children_.push_back(std::move(self));
    refreshLiveState();
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return -1;
}

void SceneObject::setAsLastSibling() {
    if (!parent_) return;
    SceneObject* p = parent_;
    auto self = detachFromParent();
    parent_ = p;
    p->children_.push_back(std::move(self));
}

void SceneObject::setAsFirstSibling() {
    if (!parent_) return;
    SceneObject* p = parent_;
    auto self = detachFromParent();
    parent_ = p;
    p->children_.insert(p->children_.begin(), std::move(self));
}

SceneObject* SceneObject::find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& c : children_) {
        if (c->name_ != head) continue;
        if (slash == std::string::npos) return c.get();
        if (auto* r = c->find(path.substr(slash + 1))) return r;
    }
    return nullptr;
}

SceneObject* SceneObject::findDeep(const std::string& name) {
    if (name_ == name) return this;
    for (auto& c : children_)
        if (auto* r = c->findDeep(name)) return r;
    return nullptr;
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshLiveState();
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    components_.push_back(std::move(c));
    refreshLiveState();
}

void SceneObject::refreshLiveState() {
    const bool active = activeInHierarchy() && !destroyPending_;
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (active && activeInHierarchy()) {
            if (!c->created_) {
                c->created_ = true;
                c->onCreate();
            }
            if (c->enabled_ && !c->live_ && activeInHierarchy()) {
                c->live_ = true;
                c->onEnable();
            }
        }
        if ((!activeInHierarchy() || !c->enabled_ || destroyPending_) && c->live_) {
            c->live_ = false;
            c->onDisable();
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshLiveState();
}

void SceneObject::destroy() {
    if (destroyPending_) return;
    Engine::queueDestroy(this);
}

void SceneObject::runDestroyHooks() {
    destroyPending_ = true;
    for (auto& ch : children_) ch->runDestroyHooks();
    for (auto& c : components_) {
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
    }
    for (auto& c : components_) {
        if (c->created_ && !c->destroyed_) {
            c->destroyed_ = true;
            c->onDestroy();
        }
    }
}

void SceneObject::removeComponent(Component& c) {
    if (c.object_ != this) return;
    Engine::queueRemove(&c);
}

void SceneObject::eraseComponent(Component* c) {
    auto owned = [&] {
        return std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
    };
    if (owned() == components_.end()) return;
    if (c->live_) {
        c->live_ = false;
        c->onDisable();
    }
    if (c->created_ && !c->destroyed_) {
        c->destroyed_ = true;
        c->onDestroy();
    }
    auto it = owned();  // a hook may have added components
    if (it != components_.end()) components_.erase(it);
}

void SceneObject::removeChild(SceneObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
    if (it != children_.end()) children_.erase(it);
}

}  // namespace cb
