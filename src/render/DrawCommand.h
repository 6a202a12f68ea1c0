#pragma once
// What the engine hands a backend to draw: one command per drawn widget, in window order
// (back to front), and the part of the window that changed since the last drawn frame.
#include <algorithm>
#include <vector>

#include "base/Math.h"

namespace cb {

class Backend;
class Camera;
class Material;
class SceneObject;
class Text;
class Texture;

// One thing to draw, in world coordinates, in back-to-front order.
struct DrawCommand {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    const Texture* texture = nullptr;  // null: a flat colour
    Vec2 corners[4];                   // bottom-left, bottom-right, top-right, top-left
    Rect uv{0, 0, 1, 1};               // part of the texture, v = 0 at its bottom row
    Color color = Color::white();
    const Material* material = nullptr;
    const SceneObject* object = nullptr;
    // Kind::Text: the text (font, string, alignment), set at `textPixelSize` pixels and wrapped at
    // `textWrap` pixels (0: not wrapped); `corners` are the box of the set text, whose top-left
    // texel is the text's top-left.
    const Text* text = nullptr;
    int textPixelSize = 0;
    int textWrap = 0;
    size_t textLook = 0;  // a hash of the string, the font and the alignment: what the damage compares
};

// What a component may consult while it makes its draw commands.
struct DrawContext {
    const Camera& camera;
    Backend& backend;  // measures texts
};

// The window's pixels that a frame repaints, x right and y down from the top-left corner.
// Rectangles are whole tiles of kDamageTile pixels (clipped to the window), never overlapping.
// A backend repaints them in pieces of at most kPaintTile pixels with the clip set to the piece;
// the drawing paths choose a pixel's texel from the picture's rectangle alone, never from the
// clip, so a partial redraw is pixel-equal to a full one (tested). Small damage tiles keep an
// animation's repaint close to its box; larger pieces keep a full frame's per-piece work low.
struct Damage {
    static constexpr int kDamageTile = 64;
    static constexpr int kPaintTile = 128;
    bool full = false;           // the whole window
    std::vector<IntRect> rects;  // when not full
    // The changed boxes themselves, each inside the rects (none: the rects are all there is). A
    // piece of a rect that no box reaches is as it was; `tight` narrows a piece to what they reach.
    std::vector<IntRect> boxes;
    [[nodiscard]] bool empty() const { return !full && rects.empty(); }
    // The smallest rectangle inside `piece` that holds every box's part in it (the piece itself
    // when there are no boxes; empty when none reaches it).
    [[nodiscard]] IntRect tight(IntRect piece) const {
        if (full || boxes.empty()) return piece;
        IntRect in;
        for (const IntRect& b : boxes) in = in.united(b.intersected(piece));
        return in;
    }
    static Damage whole() {
        Damage d;
        d.full = true;
        return d;
    }
};

// The window pixels a command can touch (x right, y down from the top-left), with a margin of two
// pixels for rounding and an outline's width, clipped to nothing outside the window.
IntRect pixelBounds(const Camera& camera, const DrawCommand& command);

// The outline a command's material asks for: eight copies of the image's silhouette around it,
// `size` pixels out, in `colour` (faded with the image). False when it has none.
bool outlineOf(const DrawCommand& command, float& size, Color& colour);

// The outline of a command whose corners on screen are `p` (y down; yUp: y up, as GL's): calls
// f(copy, colour) for each of its eight copies of the image's silhouette, `copy` the corners
// moved `size` pixels out in one of the eight directions (the diagonals as far, not further).
// Nothing when the command's material asks for no outline. Every renderer draws outlines so.
template <class Point, class F>
void forEachOutlineCopy(const DrawCommand& command, const Point p[4], bool yUp, F&& f) {
    float size = 0;
    Color colour;
    if (!outlineOf(command, size, colour)) return;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            const float len = (dx && dy) ? 0.70710678f : 1.0f;
            const float ox = float(dx) * size * len, oy = float(dy) * size * len;
            Point q[4] = {p[0], p[1], p[2], p[3]};
            for (Point& corner : q) {
                corner.x += ox;
                corner.y += yUp ? -oy : oy;
            }
            f(static_cast<const Point*>(q), static_cast<const Color&>(colour));
        }
}

// Tells a backend which pieces to repaint: calls `paint(piece)` for every piece of at most kPaintTile pixels of a
// width x height window that `damage` covers, row by row, each inside one damaged rectangle and
// narrowed to the changed boxes in it (Damage::tight); a piece no box reaches is left out.
template <class F>
void forEachDamagedTile(const Damage& damage, int width, int height, F&& paint) {
    const int t = Damage::kPaintTile;
    auto tilesOf = [&](IntRect r) {
        r = r.intersected({0, 0, width, height});
        for (int y = r.y; y < r.y + r.h; y += t)
            for (int x = r.x; x < r.x + r.w; x += t) {
                const IntRect tile = damage.tight({x, y, std::min(t, r.x + r.w - x), std::min(t, r.y + r.h - y)});
                if (tile.w > 0 && tile.h > 0) paint(tile);
            }
    };
    if (damage.full)
        tilesOf({0, 0, width, height});
    else
        for (const IntRect& r : damage.rects) tilesOf(r);
}

}  // namespace cb
