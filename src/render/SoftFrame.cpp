#include "render/SoftFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/Camera.h"
#include "render/Texture.h"

namespace cb {

bool SoftFrame::axisQuad(const Vec2 p[4], const Rect& uv, int tw, int th, TexelQuad& q) {
    if (p[0].x != p[3].x || p[1].x != p[2].x || p[0].y != p[1].y || p[2].y != p[3].y) return false;
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    // Texel rows run top first in the copies drawn from: v = 1 is row 0.
    q.sx0 = std::min(u0, u1) * tw;
    q.sx1 = std::max(u0, u1) * tw;
    q.sy0 = (1 - std::max(v0, v1)) * th;
    q.sy1 = (1 - std::min(v0, v1)) * th;
    q.dx0 = std::min(p[0].x, p[1].x);
    q.dx1 = std::max(p[0].x, p[1].x);
    q.dy0 = std::min(p[0].y, p[3].y);
    q.dy1 = std::max(p[0].y, p[3].y);
    q.flipX = (u0 < u1) != (p[0].x < p[1].x);
    q.flipY = (v0 < v1) != (p[0].y > p[3].y);
    return true;
}

Texels SoftFrame::texelsOf(const Texture& t) {
    return {t.data() + size_t(t.height() - 1) * t.width(), t.width(), t.height(), -std::ptrdiff_t(t.width())};
}

void SoftFrame::lostPicture() {
    screenIsTracked_ = false;
    underKept_ = false;
    underTracker_.invalidate();
}

void SoftFrame::forgetKeptPictures() {
    lostPicture();
    drawPlain_ = true;
}

void SoftFrame::draw(SoftCanvas& canvas, const Camera& cam, const std::vector<DrawCommand>& commands,
                     const Damage& damage, int width, int height) {
    const Rect pr = cam.pixelRect();
    const IntRect view{int(std::lround(pr.x)), int(std::lround(height - pr.y - pr.h)), int(std::lround(pr.w)),
                       int(std::lround(pr.h))};
    ++frame_;
    bounds_.resize(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) bounds_[i] = pixelBounds(cam, commands[i]);
    if (!drawLayered(canvas, cam, commands, damage, view, width, height))
        forEachDamagedTile(damage, width, height,
                           [&](IntRect t) { tile(canvas, cam, commands, commands.size(), t, view, height); });
    // What is known of textures no frame has asked about for a while goes.
    if (opaque_.size() > 64) std::erase_if(opaque_, [&](const auto& e) { return e.second.used + 600 < frame_; });
}

void SoftFrame::cornersOf(const Camera& cam, const DrawCommand& c, int height, Vec2 p[4]) {
    for (int k = 0; k < 4; ++k) {
        const Vec3 s = cam.worldToScreen({c.corners[k].x, c.corners[k].y, 0});
        p[k] = {s.x, float(height) - s.y};
    }
}

bool SoftFrame::covers(const DrawCommand& c, const Vec2 p[4], IntRect area) {
    // An opaque texel (or flat colour) under an opaque tint replaces the pixel, whatever the
    // blend; a text or a turned quad is never taken for a cover.
    if (c.kind != DrawCommand::Kind::Quad || toRgba8(c.color).a != 255) return false;
    const Texture* t = c.texture;
    if (t && (t->width() <= 0 || t->height() <= 0)) return false;
    TexelQuad q;
    if (!axisQuad(p, c.uv, t ? t->width() : 1, t ? t->height() : 1, q)) return false;
    if (!(q.dx1 > q.dx0) || !(q.dy1 > q.dy0) || (t && (!(q.sx1 > q.sx0) || !(q.sy1 > q.sy0)))) return false;
    // Every pixel of the area is one the quad draws (the pixel rule of SoftCanvas).
    int x0, x1, y0, y1;
    SoftCanvas::span(q.dx0, q.dx1, area.x, area.x + area.w, x0, x1);
    SoftCanvas::span(q.dy0, q.dy1, area.y, area.y + area.h, y0, y1);
    if (x0 != area.x || x1 != area.x + area.w || y0 != area.y || y1 != area.y + area.h) return false;
    if (!t) return true;
    // The texels those pixels show: a block, since the texel follows the pixel monotonically.
    const Texels tx = texelsOf(*t);
    const int ca = SoftCanvas::texelOf(x0, q.dx0, q.dx1, q.sx0, q.sx1, q.flipX, tx.width);
    const int cb = SoftCanvas::texelOf(x1 - 1, q.dx0, q.dx1, q.sx0, q.sx1, q.flipX, tx.width);
    const int ra = SoftCanvas::texelOf(y0, q.dy0, q.dy1, q.sy0, q.sy1, q.flipY, tx.height);
    const int rb = SoftCanvas::texelOf(y1 - 1, q.dy0, q.dy1, q.sy0, q.sy1, q.flipY, tx.height);
    const int c0 = std::min(ca, cb), c1 = std::max(ca, cb);
    OpaqueRuns& runs = opaque_[t->id()];
    if (runs.version != t->version() || runs.base != tx.base || runs.width != tx.width || runs.height != tx.height) {
        runs.version = t->version();
        runs.base = tx.base;
        runs.width = tx.width;
        runs.height = tx.height;
        runs.lo.assign(size_t(tx.height), 0);
        runs.hi.assign(size_t(tx.height), 0);
        runs.known.assign(size_t(tx.height), 0);
    }
    runs.used = frame_;
    for (int y = std::min(ra, rb); y <= std::max(ra, rb); ++y) {
        if (!runs.known[size_t(y)]) {
            const Rgba8* row = tx.base + std::ptrdiff_t(y) * tx.rowStep;
            int best = 0, bestLo = 0;
            for (int x = 0; x < tx.width;) {
                if (row[x].a != 255) {
                    ++x;
                    continue;
                }
                int e = x;
                while (e < tx.width && row[e].a == 255) ++e;
                if (e - x > best) best = e - x, bestLo = x;
                x = e;
            }
            runs.lo[size_t(y)] = bestLo;
            runs.hi[size_t(y)] = bestLo + best;
            runs.known[size_t(y)] = 1;
        }
        if (runs.lo[size_t(y)] > c0 || runs.hi[size_t(y)] <= c1) return false;
    }
    return true;
}

size_t SoftFrame::coveringCommand(const Camera& cam, const std::vector<DrawCommand>& commands, size_t first,
                                  size_t count, IntRect area, int height) {
    if (!skipCovered_) return count;
    for (size_t i = count; i-- > first;) {
        // The bounds hold every pixel a command draws.
        if (bounds_[i].intersected(area) != area) continue;
        Vec2 p[4];
        cornersOf(cam, commands[i], height, p);
        if (covers(commands[i], p, area)) return i;
    }
    return count;
}

void SoftFrame::tile(SoftCanvas& canvas, const Camera& cam, const std::vector<DrawCommand>& commands, size_t count,
                     IntRect t, IntRect view, int height) {
    ++pieces_;
    canvas.setClip(t);
    // Under a command that covers the whole tile nothing shows: neither the black nor what
    // lies below it is drawn.
    const size_t cover = t.intersected(view) == t ? coveringCommand(cam, commands, 0, count, t, height) : count;
    if (cover == count) canvas.clear({0, 0, 0, 255});
    commandsIn(canvas, cam, commands, cover == count ? 0 : cover, count, t.intersected(view), height);
}

void SoftFrame::commandsIn(SoftCanvas& canvas, const Camera& cam, const std::vector<DrawCommand>& commands,
                           size_t first, size_t count, IntRect area, int height) {
    if (area.empty()) return;
    canvas.setClip(area);
    for (size_t i = first; i < count; ++i) {
        if (!bounds_[i].intersects(area)) continue;
        Vec2 p[4];
        cornersOf(cam, commands[i], height, p);
        command(canvas, commands[i], p);
    }
}

// The topmost command that lies over much of the view as one flat layer (a translucent tint, a
// flat colour or a tiny picture stretched: the screen fade, a popup's dim), also under large
// pictures of their own (the palette's disc over its dim); -1 when there is none.
long SoftFrame::veilOf(const std::vector<DrawCommand>& commands, IntRect view) const {
    const int64_t viewArea = int64_t(view.w) * view.h;
    for (size_t i = commands.size(); i-- > 0;) {
        const DrawCommand& c = commands[i];
        const IntRect b = bounds_[i].intersected(view);
        if (c.kind == DrawCommand::Kind::Text || b.empty() || int64_t(b.w) * b.h * 10 < viewArea * 4) continue;
        if (c.color.a < 1 || !c.texture || int64_t(c.texture->width()) * c.texture->height() <= 256) return long(i);
    }
    return -1;
}

void SoftFrame::copyUnder(SoftCanvas& canvas, IntRect r, bool toUnder, int width) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* screen = canvas.pixels() + size_t(y) * canvas.pitch() + size_t(r.x) * 4;
        uint8_t* kept = reinterpret_cast<uint8_t*>(under_.data() + size_t(y) * width + r.x);
        if (toUnder)
            std::memcpy(kept, screen, size_t(r.w) * 4);
        else
            std::memcpy(screen, kept, size_t(r.w) * 4);
    }
}

// A frame over a flat layer, or the first one after it went: the picture of what lies under the
// layer is kept, repainted only where that changed (its own damage), and each repainted tile of
// the target is that picture with the layer and what lies over it drawn again. A fade's frame
// costs a copy and a blend instead of the whole screen, a popup opens and closes without the
// screen under its dim being drawn again. The pixels are those of drawing every command in the
// tile: the kept picture is what the commands under the layer draw there.
bool SoftFrame::drawLayered(SoftCanvas& canvas, const Camera& cam, const std::vector<DrawCommand>& commands,
                            const Damage& damage, IntRect view, int width, int height) {
    const long veil = veilOf(commands, view);
    const size_t below = veil < 0 ? commands.size() : size_t(veil);
    underCommands_.assign(commands.begin(), commands.begin() + long(below));
    Damage underDamage = underTracker_.update(cam, underCommands_);
    // When all of it changed, the picture under the layer is not kept: the next frame would most
    // likely repaint it all again, and if not, repaints it once from the commands.
    const bool keep = !underDamage.full;
    const bool sized = canvas.pixels() && canvas.width() >= width && canvas.height() >= height;
    if (drawPlain_) {
        drawPlain_ = false;
        underKept_ = false;
        screenIsTracked_ = veil < 0;
        return false;
    }
    if (veil < 0 && !underKept_) {
        screenIsTracked_ = true;  // the target shows what the tracker saw last
        return false;
    }
    if (!sized) {
        underKept_ = false;
        screenIsTracked_ = false;
        return false;
    }
    if (!underKept_) {
        // The layer came: the target shows the commands the tracker saw last, so the picture
        // under the layer is the target's but for the damage under it.
        under_.resize(size_t(width) * height);
        if (screenIsTracked_)
            copyUnder(canvas, {0, 0, width, height}, true, width);
        else
            underDamage = Damage::whole();
    }
    // A tile repainted under the layer is kept and, while the target holds it, gets the layer
    // and what lies over it at once (also where the target's damage does not reach it: it is
    // shown as it was).
    painted_.clear();
    forEachDamagedTile(underDamage, width, height, [&](IntRect t) {
        tile(canvas, cam, commands, below, t, view, height);
        if (keep) copyUnder(canvas, t, true, width);
        commandsIn(canvas, cam, commands, below, commands.size(), t.intersected(view), height);
        painted_.push_back(t);
    });
    // The rest of the target's damage: what lies under the layer there is kept (when all of it
    // was repainted, nothing is left).
    if (!underDamage.full)
        forEachDamagedTile(damage, width, height, [&](IntRect t) {
            for (const IntRect& p : painted_)
                if (p.intersected(t) == t) return;
            // The kept picture, unless a command over the layer covers the tile.
            const size_t n = commands.size();
            const size_t cover = t.intersected(view) == t ? coveringCommand(cam, commands, below, n, t, height) : n;
            if (cover == n) copyUnder(canvas, t, false, width);
            commandsIn(canvas, cam, commands, cover == n ? below : cover, n, t.intersected(view), height);
        });
    underKept_ = veil >= 0 && keep;
    screenIsTracked_ = veil < 0;
    return true;
}

void SoftFrame::command(SoftCanvas& canvas, const DrawCommand& c, const Vec2 p[4]) {
    ++commands_;
    const Rgba8 colour = toRgba8(c.color);
    if (c.kind == DrawCommand::Kind::Text) {
        if (const Texels* tx = text_ ? text_(c) : nullptr) quad(canvas, c, tx, p, {0, 0, 1, 1}, colour, false);
        return;
    }
    if (!c.texture) {
        quad(canvas, c, nullptr, p, c.uv, colour, false);
        return;
    }
    const Texture& t = *c.texture;
    if (t.width() <= 0 || t.height() <= 0) return;
    const Texels tx = texelsOf(t);
    forEachOutlineCopy(c, p, false, [&](const Vec2* q, const Color& outline) {
        quad(canvas, c, &tx, q, c.uv, toRgba8(outline), true);
    });
    quad(canvas, c, &tx, p, c.uv, colour, false);
}

void SoftFrame::quad(SoftCanvas& canvas, const DrawCommand& c, const Texels* tx, const Vec2 p[4], const Rect& uv,
                     Rgba8 colour, bool silhouette) {
    TexelQuad q;
    if (axisQuad(p, uv, tx ? tx->width : 1, tx ? tx->height : 1, q)) {
        if (tx)
            canvas.blit(*tx, q, colour, silhouette);
        else
            canvas.fill(q.dx0, q.dy0, q.dx1, q.dy1, colour);
        return;
    }
    if (turned_) {
        turned_(c, tx, p, uv, colour, silhouette);
        return;
    }
    // Corners bottom-left, bottom-right, top-right, top-left; texel rows run top first.
    const float w = tx ? float(tx->width) : 1, h = tx ? float(tx->height) : 1;
    const float u0 = uv.x * w, u1 = (uv.x + uv.w) * w, v0 = (1 - uv.y) * h, v1 = (1 - (uv.y + uv.h)) * h;
    const Vec2 texel[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    canvas.turned(tx, p, texel, colour, silhouette);
}

}  // namespace cb
