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
    bounds_.resize(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) bounds_[i] = pixelBounds(cam, commands[i]);
    if (!drawLayered(canvas, cam, commands, damage, view, width, height))
        forEachDamagedTile(damage, width, height,
                           [&](IntRect t) { tile(canvas, cam, commands, commands.size(), t, view, height); });
}

void SoftFrame::tile(SoftCanvas& canvas, const Camera& cam, const std::vector<DrawCommand>& commands, size_t count,
                     IntRect t, IntRect view, int height) {
    ++pieces_;
    canvas.setClip(t);
    canvas.clear({0, 0, 0, 255});
    commandsIn(canvas, cam, commands, 0, count, t.intersected(view), height);
}

void SoftFrame::commandsIn(SoftCanvas& canvas, const Camera& cam, const std::vector<DrawCommand>& commands,
                           size_t first, size_t count, IntRect area, int height) {
    if (area.empty()) return;
    canvas.setClip(area);
    for (size_t i = first; i < count; ++i) {
        if (!bounds_[i].intersects(area)) continue;
        Vec2 p[4];
        for (int k = 0; k < 4; ++k) {
            const Vec3 s = cam.worldToScreen({commands[i].corners[k].x, commands[i].corners[k].y, 0});
            p[k] = {s.x, float(height) - s.y};
        }
        command(canvas, commands[i], p);
    }
}

// The topmost command that lies over much of the view as one flat layer (a translucent tint, a
// flat colour or a tiny picture stretched: the screen fade, a popup's dim); -1 when the topmost
// large command is a picture of its own.
long SoftFrame::veilOf(const std::vector<DrawCommand>& commands, IntRect view) const {
    const int64_t viewArea = int64_t(view.w) * view.h;
    for (size_t i = commands.size(); i-- > 0;) {
        const DrawCommand& c = commands[i];
        const IntRect b = bounds_[i].intersected(view);
        if (c.kind == DrawCommand::Kind::Text || b.empty() || int64_t(b.w) * b.h * 10 < viewArea * 4) continue;
        if (c.color.a < 1 || !c.texture || int64_t(c.texture->width()) * c.texture->height() <= 256) return long(i);
        return -1;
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
    forEachDamagedTile(underDamage, width, height, [&](IntRect t) {
        tile(canvas, cam, commands, below, t, view, height);
        copyUnder(canvas, t, true, width);
    });
    auto over = [&](IntRect t) {
        copyUnder(canvas, t, false, width);
        commandsIn(canvas, cam, commands, below, commands.size(), t.intersected(view), height);
    };
    forEachDamagedTile(damage, width, height, over);
    // Tiles repainted under the layer outside the target's damage: shown as they were.
    if (!damage.full) forEachDamagedTile(underDamage, width, height, over);
    underKept_ = veil >= 0;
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
    float size = 0;
    Color oc;
    if (outlineOf(c, size, oc)) {
        const Rgba8 outline = toRgba8(oc);
        forEachOutlineOffset(size, [&](float dx, float dy) {
            Vec2 q[4];
            for (int i = 0; i < 4; ++i) q[i] = {p[i].x + dx, p[i].y + dy};
            quad(canvas, c, &tx, q, c.uv, outline, true);
        });
    }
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
