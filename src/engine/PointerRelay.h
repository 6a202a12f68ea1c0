#pragma once
// Passes the pointer events that reach its object (down, up, drag) to registered handlers.
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace cb {

class PointerRelay : public Component {
public:
    using Handler = std::function<void(const PointerEvent&)>;
    enum class Type { Down, Up, Drag };

    void add(Type type, Handler h) { entries_.push_back({type, std::move(h)}); }
    size_t entryCount() const { return entries_.size(); }

    uint32_t pointerEvents() const override;
    void onPointerDown(const PointerEvent& e) override { fire(Type::Down, e); }
    void onPointerUp(const PointerEvent& e) override { fire(Type::Up, e); }
    void onDrag(const PointerEvent& e) override { fire(Type::Drag, e); }

private:
    void fire(Type type, const PointerEvent& e);
    struct Entry {
        Type type;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

}  // namespace cb
