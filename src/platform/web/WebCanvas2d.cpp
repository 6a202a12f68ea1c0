#include "platform/web/WebCanvas2d.h"

#include <emscripten.h>

#include <cstring>
#include <optional>

#include "render/SoftCanvas.h"
#include "render/SoftFrame.h"
#include "ui/Text.h"
#include "render/TextCache.h"
#include "platform/web/WebText.h"

// clang-format off
// The canvas's 2D context, opaque: a put pixel is shown as it is, with nothing under it.
// Desynchronized: chromium then hands each changed canvas to the display compositor itself,
// without a commit of the page's layer tree blocking the main thread (in headless chromium on
// one core, a drawn title frame's main thread went from 4.8 to about 2.7 ms:
// bench/web/frames_bench.js); other engines ignore it.
EM_JS(int, cb_canvas2d_start, (), {
    const canvas = document.getElementById('canvas');
    const ctx = canvas && canvas.getContext('2d', { alpha: false, desynchronized: true });
    if (!ctx) return 0;
    Module.cbCanvas2d = { ctx: ctx, image: null, at: 0 };
    return 1;
});
// Puts rectangles (x, y, w, h each) of the picture at `pixels` (width x height, RGBA, top row
// first) into the canvas. The ImageData is a view of the module's memory, made again when the
// memory grew or the picture moved.
EM_JS(void, cb_canvas2d_put, (const void* pixels, int width, int height, const int* rects, int count), {
    const s = Module.cbCanvas2d;
    if (!s) return;
    if (!s.image || s.image.data.buffer !== HEAPU8.buffer || s.at !== pixels || s.image.width !== width ||
        s.image.height !== height) {
        s.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
        s.at = pixels;
    }
    for (let i = 0; i < count; ++i) {
        const r = (rects >> 2) + 4 * i;
        s.ctx.putImageData(s.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
});
EM_JS(void, cb_canvas2d_read, (void* out, int width, int height), {
    const s = Module.cbCanvas2d;
    if (!s) return;
    HEAPU8.set(s.ctx.getImageData(0, 0, width, height).data, out);
});
EM_JS(void, cb_canvas2d_stop, (), { delete Module.cbCanvas2d; });
// clang-format on

namespace cb::web {

namespace {

// A set text's pixels, white, top row first.
struct TextPicture {
    std::vector<Rgba8> px;
    int w = 0, h = 0;
    Texels texels;
    void free() { px = {}; }
};

}  // namespace

struct Canvas2d::State {
    std::unique_ptr<uint8_t[]> picture;  // what the canvas shows, RGBA, top row first
    int width = 0, height = 0;
    SoftCanvas canvas;
    TextCache<TextPicture> texts;
    std::vector<int> rects;  // x, y, w, h of each rectangle to put
    SoftFrame soft{[this](const DrawCommand& c) { return text(c); }};

    const Texels* text(const DrawCommand& c) {
        TextPicture* e = texts.get(textKeyOf(c), [](const TextKey& k) -> std::optional<TextPicture> {
            TextPixels img = renderText(k.font, k.px, k.text, k.wrap, k.align);
            if (img.width <= 0 || img.height <= 0) return std::nullopt;
            TextPicture p;
            p.w = img.width;
            p.h = img.height;
            p.px.resize(size_t(p.w) * p.h);
            std::memcpy(p.px.data(), img.rgba.data(), p.px.size() * 4);
            return p;
        });
        if (!e) return nullptr;
        e->texels = {e->px.data(), e->w, e->h, e->w};
        return &e->texels;
    }
};

Canvas2d::Canvas2d() : s_(std::make_unique<State>()) {}

Canvas2d::~Canvas2d() { cb_canvas2d_stop(); }

std::unique_ptr<Canvas2d> Canvas2d::create() {
    if (!cb_canvas2d_start()) return nullptr;
    return std::unique_ptr<Canvas2d>(new Canvas2d());
}

void Canvas2d::paint(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage, int width,
                     int height) {
    State& s = *s_;
    const Damage* d = &damage;
    const Damage whole = Damage::whole();
    if (width != s.width || height != s.height) {
        s.width = width;
        s.height = height;
        // Not cleared: a frame after a size change draws every pixel (its damage is whole).
        s.picture.reset(new uint8_t[size_t(width) * height * 4]);
        s.soft.lostPicture();
        d = &whole;
    }
    s.canvas.setTarget(s.picture.get(), width, height, width * 4, 0, 1, 2, 3);
    s.soft.draw(s.canvas, camera, commands, *d, width, height);
    s.rects.clear();
    if (d->full) {
        s.rects.insert(s.rects.end(), {0, 0, width, height});
    } else {
        for (const IntRect& r : d->rects) {
            const IntRect t = d->tight(r).intersected({0, 0, width, height});
            if (!t.empty()) s.rects.insert(s.rects.end(), {t.x, t.y, t.w, t.h});
        }
    }
    if (!s.rects.empty()) cb_canvas2d_put(s.picture.get(), width, height, s.rects.data(), int(s.rects.size() / 4));
}

void Canvas2d::forgetKeptPictures() { s_->soft.forgetKeptPictures(); }

std::vector<uint8_t> Canvas2d::read() const {
    std::vector<uint8_t> px(size_t(s_->width) * s_->height * 4);
    if (!px.empty()) cb_canvas2d_read(px.data(), s_->width, s_->height);
    return px;
}

void Canvas2d::trimTexts() { s_->texts.endFrame(); }

}  // namespace cb::web
