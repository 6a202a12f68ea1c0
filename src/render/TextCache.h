#pragma once
// The texts a renderer has set, by what was set (font file, pixel size, wrap width, line
// alignment, text), each kept as the renderer's own picture until it has gone unused for a while.
// Every renderer keeps its texts by this one policy: a text is set once and drawn from its picture
// while used; once more than kKept are kept, those unused for kIdleFrames frames are let go.
// `Entry` is the renderer's picture; it has a `free()` that lets it go.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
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
    static constexpr size_t kKept = 256;
    static constexpr uint64_t kIdleFrames = 120;

    TextCache() = default;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache() { clear(); }

    // The picture set for `key`, marked used this frame; null when there is none yet.
    Entry* find(const TextKey& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        it->second.lastUsed = frame_;
        return &it->second.entry;
    }
    // The picture set for `key`, or the one `make(key)` sets now (an optional Entry: none when the
    // text cannot be set, and then nothing is kept).
    template <class Make>
    Entry* get(const TextKey& key, Make&& make) {
        if (Entry* kept = find(key)) return kept;
        std::optional<Entry> made = make(key);
        if (!made) return nullptr;
        return &entries_.insert_or_assign(key, Kept{std::move(*made), frame_}).first->second.entry;
    }
    // After each frame drawn: lets go of what the policy says, and counts the frame.
    void endFrame() {
        if (entries_.size() >= kKept) {
            for (auto it = entries_.begin(); it != entries_.end();) {
                if (frame_ - it->second.lastUsed > kIdleFrames) {
                    it->second.entry.free();
                    it = entries_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        ++frame_;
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
    uint64_t frame_ = 0;
};

}  // namespace cb
