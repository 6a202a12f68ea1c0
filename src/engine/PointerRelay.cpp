#include "engine/PointerRelay.h"

namespace cb {

uint32_t PointerRelay::pointerEvents() const {
    uint32_t m = 0;
    for (auto& e : entries_) m |= e.type == Type::Down ? kPointerDown : e.type == Type::Up ? kPointerUp : kPointerDrag;
    return m;
}

void PointerRelay::fire(Type type, const PointerEvent& ev) {
    // Index loop: a handler may add entries.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].type == type && entries_[i].handler) {
            auto h = entries_[i].handler;
            h(ev);
        }
}

}  // namespace cb
