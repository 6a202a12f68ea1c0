#pragma once
// Finds what a frame changed on screen: compares this frame's draw commands with those of the
// last drawn frame and gives the window tiles to repaint.
//
// A command is followed from frame to frame by its object (and its place among that object's
// commands). What changed is damaged where it was and where it is now: a command that appeared,
// went, moved, turned, changed size, colour, material, sprite, texture or text, or swapped places
// with one drawn before it. A texture uploaded since the last frame damages only the uploaded
// rectangle, mapped through every command that shows it. A change of camera or window size, or a
// repaint the backend asks for, damages everything. The damage is whole tiles (few rectangles);
// the boxes that were marked come with it, so a backend can narrow each piece it repaints to them.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/DrawCommand.h"

namespace cb {

class Texture;

class DamageTracker {
public:
    // `takesUploads`: a texture's uploaded rectangle is taken from it and damaged alone (the
    // engine's tracker, the one that may take them). Without, a texture changed since the last
    // frame damages all of every command that shows it, and the texture keeps its rectangle for
    // the tracker that takes it (a second tracker over part of the same commands).
    explicit DamageTracker(bool takesUploads = true) : takesUploads_(takesUploads) {}
    // The damage of a frame about to be drawn; the commands become the last drawn frame.
    Damage update(const Camera& camera, const std::vector<DrawCommand>& commands);
    // The next frame repaints everything.
    void invalidate() { invalid_ = true; }
    // Damage covering this share of the window's tiles is handed over as a full frame. Less is
    // handed over as its tiles, however many: a frame that changes most of the window (the
    // finder's spots over a fine grid) leaves the rest (the tool column) as it was.
    static constexpr float kFullShare = 1.0f;

private:
    struct Key {
        const void* object;
        int ordinal;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<const void*>()(k.object) * 31 + size_t(k.ordinal); }
    };
    struct Record {
        Key key;
        IntRect box;
        Vec2 corners[4];
        Rect uv;
        Color color;
        int kind;
        uint64_t texture;  // id, 0 for none
        uint64_t textureVersion;
        const void* material;
        int materialChanges;
        size_t textHash;
        int textPixelSize, textWrap;
        [[nodiscard]] bool sameLook(const Record& o) const;
    };
    Record record(const Camera& camera, const DrawCommand& c, Key key) const;
    void mark(IntRect box);
    // The window box of a rectangle of a command's texture (texels, row 0 at the bottom).
    IntRect mapTexels(const Camera& camera, const DrawCommand& c, const IntRect& texels, const IntRect& box) const;

    // A texture's uploaded rectangle since the last frame (taken once per frame).
    IntRect changedRect(const Texture& t);

    std::unordered_map<uint64_t, IntRect> changedThisFrame_;
    std::vector<Record> last_;
    std::unordered_map<Key, size_t, KeyHash> lastIndex_;
    bool takesUploads_ = true;
    bool invalid_ = true;
    Rect cameraRect_;
    Vec3 cameraPosition_;
    int width_ = -1, height_ = -1;
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<uint8_t> tiles_;
    // The boxes marked this frame (Damage::boxes); past kMaxBoxes the tiles alone are handed over.
    static constexpr size_t kMaxBoxes = 256;
    std::vector<IntRect> boxes_;
    bool boxesOverflowed_ = false;
};

}  // namespace cb
