#include "render/DamageTracker.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/Assert.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Texture.h"

namespace cb {

bool DamageTracker::Record::sameLook(const Record& o) const {
    for (int i = 0; i < 4; ++i)
        if (!(corners[i].x == o.corners[i].x && corners[i].y == o.corners[i].y)) return false;
    return kind == o.kind && texture == o.texture && uv.x == o.uv.x && uv.y == o.uv.y && uv.w == o.uv.w &&
           uv.h == o.uv.h && color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
           color.a == o.color.a && material == o.material && materialChanges == o.materialChanges &&
           textHash == o.textHash && textPixelSize == o.textPixelSize && textWrap == o.textWrap;
}

DamageTracker::Record DamageTracker::record(const Camera& camera, const DrawCommand& c, Key key) const {
    Record r{};
    r.key = key;
    r.box = pixelBounds(camera, c);
    for (int i = 0; i < 4; ++i) r.corners[i] = c.corners[i];
    r.uv = c.uv;
    r.color = c.color;
    r.kind = int(c.kind);
    r.texture = c.texture ? c.texture->id() : 0;
    r.textureVersion = c.texture ? c.texture->version() : 0;
    r.material = c.material;
    r.materialChanges = c.material ? c.material->changeCount() : 0;
    if (c.text) r.textHash = c.textLook;
    r.textPixelSize = c.textPixelSize;
    r.textWrap = c.textWrap;
    return r;
}

void DamageTracker::mark(IntRect box) {
    box = box.intersected({0, 0, width_, height_});
    if (box.empty()) return;
    if (boxes_.size() < kMaxBoxes)
        boxes_.push_back(box);
    else
        boxesOverflowed_ = true;
    const int t = Damage::kDamageTile;
    for (int ty = box.y / t; ty <= (box.y + box.h - 1) / t; ++ty)
        for (int tx = box.x / t; tx <= (box.x + box.w - 1) / t; ++tx) tiles_[size_t(ty) * tilesX_ + tx] = 1;
}

IntRect DamageTracker::mapTexels(const Camera& camera, const DrawCommand& c, const IntRect& texels,
                                 const IntRect& box) const {
    const Texture& t = *c.texture;
    if (t.width() <= 0 || t.height() <= 0 || c.uv.w == 0 || c.uv.h == 0) return box;
    // Texel rectangle -> the command's 0..1 square -> world -> window.
    const float s0 = (float(texels.x) / t.width() - c.uv.x) / c.uv.w;
    const float s1 = (float(texels.x + texels.w) / t.width() - c.uv.x) / c.uv.w;
    const float q0 = (float(texels.y) / t.height() - c.uv.y) / c.uv.h;
    const float q1 = (float(texels.y + texels.h) / t.height() - c.uv.y) / c.uv.h;
    DrawCommand sub = c;
    auto at = [&](float s, float q) {
        return c.corners[0] + (c.corners[1] - c.corners[0]) * s + (c.corners[3] - c.corners[0]) * q;
    };
    sub.corners[0] = at(s0, q0);
    sub.corners[1] = at(s1, q0);
    sub.corners[2] = at(s1, q1);
    sub.corners[3] = at(s0, q1);
    return pixelBounds(camera, sub).intersected(box);
}

IntRect DamageTracker::changedRect(const Texture& t) {
    auto it = changedThisFrame_.find(t.id());
    if (it != changedThisFrame_.end()) return it->second;
    IntRect r = t.takeChangedRect();
    changedThisFrame_.emplace(t.id(), r);
    return r;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
Damage DamageTracker::update(const Camera& camera, const std::vector<DrawCommand>& commands) {
    const int w = camera.screenWidth(), h = camera.screenHeight();
    const Rect cr = camera.pixelRect();
    const Vec3 cp = camera.position();
    bool full = invalid_ || w != width_ || h != height_ ||
                !(cr.x == cameraRect_.x && cr.y == cameraRect_.y && cr.w == cameraRect_.w && cr.h == cameraRect_.h) ||
                !(cp.x == cameraPosition_.x && cp.y == cameraPosition_.y);
    invalid_ = false;
    width_ = w;
    height_ = h;
    cameraRect_ = cr;
    cameraPosition_ = cp;
    const int t = Damage::kDamageTile;
    tilesX_ = (std::max(0, w) + t - 1) / t;
    tilesY_ = (std::max(0, h) + t - 1) / t;
    tiles_.assign(size_t(tilesX_) * tilesY_, 0);
    boxes_.clear();
    boxesOverflowed_ = false;

    changedThisFrame_.clear();
    std::vector<Record> now;
    now.reserve(commands.size());
    std::vector<uint8_t> seen(last_.size(), 0);
    long lastOld = -1;
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& c = commands[i];
        int ordinal = 0;
        for (size_t j = i; j > 0 && commands[j - 1].object == c.object; --j) ++ordinal;
        now.push_back(record(camera, c, {c.object, ordinal}));
        if (full) continue;
        const Record& r = now.back();
        auto it = lastIndex_.find(r.key);
        if (it == lastIndex_.end()) {
            mark(r.box);
            continue;
        }
        const Record& old = last_[it->second];
        seen[it->second] = 1;
        // Drawn in another order than before: what it covers is redrawn.
        const bool reordered = long(it->second) < lastOld;
        lastOld = std::max(lastOld, long(it->second));
        if (reordered || !r.sameLook(old) || !(r.box == old.box)) {
            mark(old.box);
            mark(r.box);
        } else if (r.textureVersion != old.textureVersion && !takesUploads_) {
            mark(r.box);
        } else if (r.textureVersion != old.textureVersion) {
            IntRect changed = changedRect(*c.texture);
            if (!changed.empty()) mark(mapTexels(camera, c, changed, r.box));
        }
    }
    // Every shown texture starts the next frame with nothing changed.
    if (takesUploads_)
        for (const DrawCommand& c : commands)
            if (c.texture) changedRect(*c.texture);
    if (!full)
        for (size_t i = 0; i < last_.size(); ++i)
            if (!seen[i]) mark(last_[i].box);

    last_ = std::move(now);
    lastIndex_.clear();
    for (size_t i = 0; i < last_.size(); ++i) lastIndex_.emplace(last_[i].key, i);

    Damage d;
    if (full) {
        d.full = true;
        return d;
    }
    size_t marked = size_t(std::count(tiles_.begin(), tiles_.end(), uint8_t(1)));
    if (marked == 0) return d;
    if (marked >= size_t(kFullShare * float(tiles_.size()))) {
        d.full = true;
        return d;
    }
    // Runs of tiles in a row, each grown downwards while the rows below hold the same run.
    for (int ty = 0; ty < tilesY_; ++ty)
        for (int tx = 0; tx < tilesX_;) {
            if (tiles_[size_t(ty) * tilesX_ + tx] != 1) {
                ++tx;
                continue;
            }
            int x1 = tx;
            while (x1 < tilesX_ && tiles_[size_t(ty) * tilesX_ + x1] == 1) ++x1;
            int y1 = ty + 1;
            auto sameRun = [&](int row) {
                for (int x = tx; x < x1; ++x)
                    if (tiles_[size_t(row) * tilesX_ + x] != 1) return false;
                return (tx == 0 || tiles_[size_t(row) * tilesX_ + tx - 1] != 1) &&
                       (x1 == tilesX_ || tiles_[size_t(row) * tilesX_ + x1] != 1);
            };
            while (y1 < tilesY_ && sameRun(y1)) ++y1;
            for (int y = ty; y < y1; ++y)
                for (int x = tx; x < x1; ++x) tiles_[size_t(y) * tilesX_ + x] = 2;
            d.rects.push_back(IntRect{tx * t, ty * t, (x1 - tx) * t, (y1 - ty) * t}.intersected({0, 0, w, h}));
            tx = x1;
        }
    if (!boxesOverflowed_) d.boxes = boxes_;
#if CB_ASSERTS_ON
    for (const IntRect& r : d.rects)
        CB_ASSERT(!r.empty() && r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h, "damage outside the screen");
#endif
    return d;
}

}  // namespace cb
