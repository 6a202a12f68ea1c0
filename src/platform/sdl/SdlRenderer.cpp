#include "platform/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Backend.h"
#include "render/Camera.h"
#include "os/Log.h"
#include "render/PixelGrid.h"
#include "render/Screenshot.h"
#include "render/SoftCanvas.h"
#include "render/SoftFrame.h"
#include "ui/Text.h"
#include "render/TextCache.h"
#include "render/Texture.h"

namespace cb {
namespace {

// Lets textures that outlive the renderer (cached resources) skip freeing their copy.
struct RendererToken {
    SDL_Renderer* renderer = nullptr;
    bool alive = true;
};

class SdlGpuTexture : public GpuTexture {
public:
    SdlGpuTexture(std::shared_ptr<RendererToken> token, SDL_Texture* tex, int w, int h)
        : token_(std::move(token)), tex_(tex), w_(w), h_(h) {}
    ~SdlGpuTexture() override {
        // The outline's white copy goes with the texture too.
        freeSilhouette();
        if (token_->alive && tex_) SDL_DestroyTexture(tex_);
    }
    [[nodiscard]] SDL_Texture* tex() const { return tex_; }
    [[nodiscard]] int w_of() const { return w_; }
    [[nodiscard]] int h_of() const { return h_; }
    uint64_t version = 0;
    [[nodiscard]] const RendererToken* owner() const { return token_.get(); }
    // A white copy with the same alpha, for outlines.
    SDL_Texture* silhouette = nullptr;
    uint64_t silhouetteVersion = ~0ull;
    void freeSilhouette() {
        if (silhouette && token_->alive) SDL_DestroyTexture(silhouette);
        silhouette = nullptr;
    }

private:
    std::shared_ptr<RendererToken> token_;
    SDL_Texture* tex_;
    int w_, h_;
};

struct TextEntry {
    SDL_Texture* tex = nullptr;     // for a renderer that draws itself
    SDL_Surface* pixels = nullptr;  // RGBA32, for drawing in memory
    int w = 0, h = 0;
    void free() {
        if (tex) SDL_DestroyTexture(tex);
        if (pixels) SDL_FreeSurface(pixels);
        tex = nullptr;
        pixels = nullptr;
    }
};

// SDL's points as the software drawing takes them, and back.
void toVec2(const SDL_FPoint in[4], Vec2 out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = {in[i].x, in[i].y};
}
void toSdl(const Vec2 in[4], SDL_FPoint out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = {in[i].x, in[i].y};
}

class SdlRendererImpl final : public SdlRenderer {
public:
    SdlRendererImpl(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* picture)
        : renderer_(renderer), window_(window), picture_(picture), token_(std::make_shared<RendererToken>()) {
        token_->renderer = renderer_;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        softwareRenderer_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    }

    ~SdlRendererImpl() override {
        texts_.clear();
        if (keep_) SDL_DestroyTexture(keep_);
        fonts_.clear();
        token_->alive = false;  // the renderer frees every texture it made
    }

    void setSize(int width, int height) override {
        width_ = width;
        height_ = height;
    }

    void render(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage) override {
        lastCamera_ = camera;
        lastCommands_ = commands;
        Damage d = damage;
        if (!drawnOnce_) d = Damage::whole();
        if (!useCanvas()) {
            draw(camera, commands, d);
        } else {
            if (!keep_ || keepW_ != width_ || keepH_ != height_) {
                if (keep_) SDL_DestroyTexture(keep_);
                keep_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
                keepW_ = width_;
                keepH_ = height_;
                d = Damage::whole();
            }
            SDL_SetRenderTarget(renderer_, keep_);
            draw(camera, commands, d);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderCopy(renderer_, keep_, nullptr, nullptr);
        }
        drawnOnce_ = true;
        if (window_) present(d);
        texts_.endFrame();
    }

    bool screenshot(const std::string& path, std::string* error) override {
        // The picture drawn last is kept where it was drawn (the canvas of a window whose renderer
        // does not keep its back buffer, else the window or the offscreen picture).
        if (!drawnOnce_) render(lastCamera_, lastCommands_, Damage::whole());
        std::vector<uint8_t> px(size_t(width_) * height_ * 4);
        if (useCanvas() && keep_) SDL_SetRenderTarget(renderer_, keep_);
        SDL_RenderSetClipRect(renderer_, nullptr);
        int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), width_ * 4);
        if (useCanvas() && keep_) SDL_SetRenderTarget(renderer_, nullptr);
        if (read != 0) {
            if (error) *error = std::string("cannot read the picture back: ") + SDL_GetError();
            return false;
        }
        return writeScreenshot(path, px.data(), width_, height_, width_ * 4, error);
    }

    std::optional<Vec2> measureText(const std::string& fontFile, int px, const std::string& text, int wrap,
                                    int column) override {
        // The text is set once, for its size and for drawing.
        if (TextEntry* e = textTexture({fontFile, px, wrap, column, text})) return Vec2{float(e->w), float(e->h)};
        if (font(fontFile, px)) return Vec2{0, 0};
        return std::nullopt;
    }

    void forgetKeptPictures() override { soft_.forgetKeptPictures(); }
    void lostPicture() override { soft_.lostPicture(); }

private:
    SDL_FPoint toPixels(const Camera& cam, Vec2 world) const {
        Vec3 s = cam.worldToScreen({world.x, world.y, 0});
        return {s.x, float(height_) - s.y};
    }

    // The renderer's copy of a texture. It holds the rows top first (SDL's order): our row y is its
    // row h-1-y, so an upright picture is copied without a flip.
    static void uploadRows(SDL_Texture* st, const Texture& t, IntRect r) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            SDL_Rect row{r.x, t.height() - 1 - y, r.w, 1};
            SDL_UpdateTexture(st, &row, t.data() + size_t(y) * t.width() + r.x, t.width() * 4);
        }
    }

    SDL_Texture* gpuFor(const Texture& t) {
        std::unique_ptr<GpuTexture>& slot = GpuSlot::of(t);
        auto* g = dynamic_cast<SdlGpuTexture*>(slot.get());
        if (g && (g->owner() != token_.get() || g->w_of() != t.width() || g->h_of() != t.height())) {
            slot.reset();
            g = nullptr;
        }
        if (t.width() <= 0 || t.height() <= 0) return nullptr;
        auto& tex = const_cast<Texture&>(t);
        if (!g) {
            SDL_Texture* st =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
            if (!st) return nullptr;
            SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(st, SDL_ScaleModeLinear);
            uploadRows(st, t, {0, 0, t.width(), t.height()});
            auto ng = std::make_unique<SdlGpuTexture>(token_, st, t.width(), t.height());
            ng->version = t.version();
            g = ng.get();
            slot = std::move(ng);
            tex.takePendingRect();
            return g->tex();
        }
        if (g->version != t.version()) {
            IntRect r = tex.takePendingRect();
            if (!r.empty()) uploadRows(g->tex(), t, r);
            g->version = t.version();
        }
        return g->tex();
    }

    SDL_Texture* silhouetteFor(const Texture& t) {
        gpuFor(t);
        auto* g = dynamic_cast<SdlGpuTexture*>(GpuSlot::of(t).get());
        if (!g) return nullptr;
        if (g->silhouette && g->silhouetteVersion == t.version()) return g->silhouette;
        g->freeSilhouette();
        const int w = t.width(), h = t.height();
        std::vector<Rgba8> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[size_t(h - 1 - y) * w + x] = {255, 255, 255, t.getPixel32(x, y).a};
        SDL_Texture* st = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!st) return nullptr;
        SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(st, nullptr, px.data(), w * 4);
        g->silhouette = st;
        g->silhouetteVersion = t.version();
        return st;
    }

    static SDL_Color sdlColor(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

    // An unturned textured rectangle is copied rather than drawn as two triangles (renderers
    // that draw themselves; the software renderer draws in memory, see drawSoft).
    bool copyRect(SDL_Texture* tex, const SDL_FPoint p[4], const Rect& uv, const SDL_Color& col) {
        int tw = 0, th = 0;
        if (!tex || SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
        TexelQuad q;
        Vec2 corners[4];
        toVec2(p, corners);
        if (!SoftFrame::axisQuad(corners, uv, tw, th, q)) return false;
        SDL_Rect src{int(std::lround(q.sx0)), int(std::lround(q.sy0)), int(std::lround(q.sx1 - q.sx0)),
                     int(std::lround(q.sy1 - q.sy0))};
        if (src.w <= 0 || src.h <= 0) return true;
        // Snapped to the pixel grid input uses, so a pixel shows the texel a press on it reaches.
        const float x0 = snapToPixelEdge(q.dx0), x1 = snapToPixelEdge(q.dx1);
        const float y0 = snapToPixelEdge(q.dy0), y1 = snapToPixelEdge(q.dy1);
        if (x1 <= x0 || y1 <= y0) return true;
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        int flip = SDL_FLIP_NONE;
        if (q.flipX) flip |= SDL_FLIP_HORIZONTAL;
        if (q.flipY) flip |= SDL_FLIP_VERTICAL;
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, tex, &src, &dst);
        else
            SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        return true;
    }

    void quad(SDL_Texture* tex, const SDL_FPoint p[4], const Rect& uv, const Color& c) {
        SDL_Color col = sdlColor(c);
        if (copyRect(tex, p, uv, col)) return;
        if (!tex && p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y) {
            // An unturned flat rectangle.
            SDL_FRect r{std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), std::fabs(p[1].x - p[0].x),
                        std::fabs(p[3].y - p[0].y)};
            SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        geometry(tex, p, uv, c);
    }

    void geometry(SDL_Texture* tex, const SDL_FPoint p[4], const Rect& uv, const Color& c) {
        SDL_Color col = sdlColor(c);
        // Texture coordinates of the copy, whose rows run top first.
        float u0 = uv.x, u1 = uv.x + uv.w, v0 = 1 - uv.y, v1 = 1 - (uv.y + uv.h);
        SDL_Vertex v[4] = {{p[0], col, {u0, v0}}, {p[1], col, {u1, v0}}, {p[2], col, {u1, v1}}, {p[3], col, {u0, v1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
    }

    // Shows the frame: a software-rendered window sends only the damaged rectangles.
    void present(const Damage& d) {
        if (!softwareRenderer_) {
            SDL_RenderPresent(renderer_);
            return;
        }
        SDL_RenderFlush(renderer_);
        if (d.full) {
            SDL_UpdateWindowSurface(window_);
            return;
        }
        rects_.clear();
        for (const IntRect& whole : d.rects) {
            const IntRect r = d.tight(whole);
            if (!r.empty()) rects_.push_back({r.x, r.y, r.w, r.h});
        }
        if (rects_.empty()) return;
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    }

    // Whether frames are drawn into a canvas texture that keeps them: a window's back buffer is
    // not kept between presents, except by the software renderer, which draws into the window's
    // own picture.
    bool useCanvas() const { return window_ && !softwareRenderer_; }

    void draw(const Camera& cam, const std::vector<DrawCommand>& commands, const Damage& damage) {
        SDL_RenderSetViewport(renderer_, nullptr);
        if (SDL_Surface* target = softwareRenderer_ ? softTarget() : nullptr; target && beginSoft(target)) {
            soft_.draw(canvas_, cam, commands, damage, width_, height_);
            endSoft(target);
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        Rect pr = cam.pixelRect();
        IntRect view{int(std::lround(pr.x)), int(std::lround(height_ - pr.y - pr.h)), int(std::lround(pr.w)),
                     int(std::lround(pr.h))};
        bounds_.resize(commands.size());
        for (size_t i = 0; i < commands.size(); ++i) bounds_[i] = pixelBounds(cam, commands[i]);
        forEachDamagedTile(damage, width_, height_, [&](IntRect tile) {
            setClip(tile);
            SDL_Rect clip{tile.x, tile.y, tile.w, tile.h};
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &clip);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            IntRect inView = tile.intersected(view);
            if (inView.empty()) return;
            setClip(inView);
            for (size_t i = 0; i < commands.size(); ++i)
                if (bounds_[i].intersects(inView)) drawCommand(cam, commands[i]);
        });
        SDL_RenderSetClipRect(renderer_, nullptr);
    }

    void setClip(IntRect r) {
        SDL_Rect c{r.x, r.y, r.w, r.h};
        SDL_RenderSetClipRect(renderer_, &c);
    }

    // The picture the software renderer draws into: the offscreen one, or the window's.
    SDL_Surface* softTarget() const { return picture_ ? picture_ : SDL_GetWindowSurface(window_); }

    // Drawing in memory: the renderer's queued work lands first, then the picture is ours.
    bool beginSoft(SDL_Surface* target) {
        const SDL_PixelFormat* f = target->format;
        if (f->BytesPerPixel != 4) return false;
        auto offset = [](Uint32 mask, Uint8 shift) {
            int byte = shift / 8;
            if (SDL_BYTEORDER == SDL_BIG_ENDIAN) byte = 3 - byte;
            return mask ? byte : -1;
        };
        SDL_RenderFlush(renderer_);
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
        canvas_.setTarget(static_cast<uint8_t*>(target->pixels), std::min(target->w, width_),
                          std::min(target->h, height_), target->pitch, offset(f->Rmask, f->Rshift),
                          offset(f->Gmask, f->Gshift), offset(f->Bmask, f->Bshift), offset(f->Amask, f->Ashift));
        return true;
    }
    void endSoft(SDL_Surface* target) {
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }

    // The software drawing's text pixels: the set text's surface, top row first.
    const Texels* softText(const DrawCommand& c) {
        TextEntry* e = textTexture(textKeyOf(c));
        if (!e || !e->pixels) return nullptr;
        softText_ = {static_cast<const Rgba8*>(e->pixels->pixels), e->w, e->h, e->pixels->pitch / 4};
        return &softText_;
    }

    // A turned quad in a frame drawn in memory: the renderer draws it at once, under the clip.
    void softTurned(const DrawCommand& c, const Texels* texels, const Vec2 corners[4], const Rect& uv, Rgba8 colour,
                    bool silhouette) {
        SDL_Texture* tex = nullptr;
        if (texels) {
            if (c.kind == DrawCommand::Kind::Text) {
                TextEntry* e = textTexture(textKeyOf(c));
                tex = e ? textureOf(*e) : nullptr;
            } else {
                tex = silhouette ? silhouetteFor(*c.texture) : gpuFor(*c.texture);
            }
            if (!tex) return;
        }
        SDL_Surface* target = softTarget();
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        const IntRect r = canvas_.clip();
        const SDL_Rect clip{r.x, r.y, r.w, r.h};
        SDL_RenderSetClipRect(renderer_, &clip);
        SDL_FPoint p[4];
        toSdl(corners, p);
        geometry(tex, p, uv, toColor(colour));
        SDL_RenderFlush(renderer_);
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    }

    void drawCommand(const Camera& cam, const DrawCommand& c) {
        SDL_FPoint p[4];
        for (int i = 0; i < 4; ++i) p[i] = toPixels(cam, c.corners[i]);
        if (c.kind == DrawCommand::Kind::Text) {
            drawText(c, p);
            return;
        }
        SDL_Texture* tex = c.texture ? gpuFor(*c.texture) : nullptr;
        if (c.texture && !tex) return;
        forEachOutlineCopy(c, p, false, [&](const SDL_FPoint* q, const Color& outline) {
            if (SDL_Texture* sil = silhouetteFor(*c.texture)) quad(sil, q, c.uv, outline);
        });
        quad(tex, p, c.uv, c.color);
    }

    void drawText(const DrawCommand& c, const SDL_FPoint p[4]) {
        TextEntry* e = textTexture(textKeyOf(c));
        if (!e) return;
        quad(textureOf(*e), p, {0, 0, 1, 1}, c.color);
    }

    TTF_Font* font(const std::string& file, int px) {
        auto key = file + "#" + std::to_string(px);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second.get();
        TTF_Font* f = TTF_OpenFont(file.c_str(), px);
        if (!f) Log::error("cannot open font " + file + ": " + TTF_GetError());
        fonts_[key].reset(f);
        return f;
    }

    TextEntry* textTexture(const TextKey& key) {
        return texts_.get(key, [this](const TextKey& k) -> std::optional<TextEntry> {
            TTF_Font* f = font(k.font, k.px);
            if (!f) return std::nullopt;
            TTF_SetFontWrappedAlign(f, k.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                       : k.align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                      : TTF_WRAPPED_ALIGN_RIGHT);
            SDL_Color white{255, 255, 255, 255};
            const std::string shown = withPlainLineBreaks(k.text);  // the wrapper breaks at CR and at LF alike
            SDL_Surface* s = k.wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white, Uint32(k.wrap))
                                        : TTF_RenderUTF8_Blended(f, shown.c_str(), white);
            if (!s) return std::nullopt;
            TextEntry e{nullptr, nullptr, s->w, s->h};
            if (softwareRenderer_)
                e.pixels = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            else
                e.tex = SDL_CreateTextureFromSurface(renderer_, s);
            SDL_FreeSurface(s);
            if (!e.tex && !e.pixels) return std::nullopt;
            if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
            return e;
        });
    }

    // A text's renderer texture, made from its pixels when a turned text needs one.
    SDL_Texture* textureOf(TextEntry& e) {
        if (!e.tex && e.pixels) {
            e.tex = SDL_CreateTextureFromSurface(renderer_, e.pixels);
            if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        }
        return e.tex;
    }

    SDL_Renderer* renderer_;
    SDL_Window* window_;    // null offscreen
    SDL_Surface* picture_;  // the offscreen picture (null with a window)
    std::shared_ptr<RendererToken> token_;
    int width_ = 0, height_ = 0;
    bool softwareRenderer_ = false;
    std::map<std::string, SdlPtr<TTF_Font>> fonts_;
    TextCache<TextEntry> texts_;
    Camera lastCamera_;
    std::vector<DrawCommand> lastCommands_;
    std::vector<IntRect> bounds_;  // of lastCommands_, in window pixels
    std::vector<SDL_Rect> rects_;  // the rectangles a frame presents
    SoftCanvas canvas_;            // the software renderer's picture, drawn in memory
    Texels softText_;              // the text the software drawing asked for last
    SoftFrame soft_{[this](const DrawCommand& c) { return softText(c); },
                    [this](const DrawCommand& c, const Texels* tx, const Vec2 p[4], const Rect& uv, Rgba8 colour,
                           bool silhouette) { softTurned(c, tx, p, uv, colour, silhouette); }};
    bool drawnOnce_ = false;
    SDL_Texture* keep_ = nullptr;  // keeps the picture for renderers that do not
    int keepW_ = 0, keepH_ = 0;
};

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::create(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* picture) {
    return std::make_unique<SdlRendererImpl>(renderer, window, picture);
}

}  // namespace cb
