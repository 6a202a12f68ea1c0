#include "base/AppState.h"

#include <atomic>
#include <utility>

namespace cb {
namespace {
std::atomic<AppState*> gCurrent{nullptr};
}  // namespace

AppState::AppState() : previous_(gCurrent.exchange(this)) {}

AppState::~AppState() {
    // Newest first, each while it is still this owner's (a destructor that reaches its own type or
    // another one's gets this owner's; one made again on the way ends in a later round).
    for (const bool firstRound : {true, false})
        for (;;) {
            Slot last;
            {
                std::lock_guard lock(m_);
                auto it = slots_.rbegin();
                while (it != slots_.rend() && firstRound && !it->endsFirst) ++it;
                if (it == slots_.rend()) break;
                last = *it;
            }
            last.destroy(last.object);
            std::lock_guard lock(m_);
            for (auto it = slots_.begin(); it != slots_.end(); ++it)
                if (it->key == last.key) {
                    slots_.erase(it);
                    break;
                }
        }
    CB_ASSERT(gCurrent.load() == this, "cb::AppState owners end in the reverse order of their start");
    gCurrent.store(previous_);
}

AppState* AppState::currentOrNull() { return gCurrent.load(std::memory_order_acquire); }

size_t AppState::size() const {
    std::lock_guard lock(m_);
    return slots_.size();
}

AppState::Slot* AppState::slot(const void* key) {
    for (Slot& s : slots_)
        if (s.key == key) return &s;
    return nullptr;
}

void AppState::add(Slot s) { slots_.push_back(s); }

void AppState::drop(const void* key) {
    Slot gone;
    {
        std::lock_guard lock(m_);
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->key == key) {
                gone = *it;
                slots_.erase(it);
                break;
            }
    }
    if (gone.object) gone.destroy(gone.object);
}

}  // namespace cb
