#pragma once
// The texts a backend has set, by what was set (font file, pixel size, wrap width, line
// alignment, text), each kept as the backend's own picture until it has gone unused for a while.
// `Entry` is the backend's picture; it has a `free()` that lets it go.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace cb {

struct TextKey {
    std::string font;
    int px;
    int wrap;
    int align;
    std::string text;
    bool operator<(const TextKey& o) const {
        return std::tie(font, px, wrap, align, text) < std::tie(o.font, o.px, o.wrap, o.align, o.text);
    }
};

template <class Entry>
class TextCache {
public:
    ~TextCache() { clear(); }

    // The picture set for `key`, marked used in `frame`; null when there is none yet.
    Entry* find(const TextKey& key, uint64_t frame) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        it->second.lastUsed = frame;
        return &it->second.entry;
    }
    Entry* add(TextKey key, Entry entry, uint64_t frame) {
        return &entries_.insert_or_assign(std::move(key), Kept{entry, frame}).first->second.entry;
    }
    // Once more than `limit` texts are kept, lets go of those unused for over `idleFrames`.
    void trim(uint64_t frame, size_t limit, uint64_t idleFrames) {
        if (entries_.size() < limit) return;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (frame - it->second.lastUsed > idleFrames) {
                it->second.entry.free();
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void clear() {
        for (auto& [k, kept] : entries_) kept.entry.free();
        entries_.clear();
    }
    // Drops every entry without letting its picture go (the renderer that made them is gone).
    void forget() { entries_.clear(); }
    [[nodiscard]] size_t size() const { return entries_.size(); }

private:
    struct Kept {
        Entry entry;
        uint64_t lastUsed;
    };
    std::map<TextKey, Kept> entries_;
};

}  // namespace cb
