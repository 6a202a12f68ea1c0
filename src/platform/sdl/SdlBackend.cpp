#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "platform/Camera.h"
#include "platform/DesktopGestures.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/PixelGrid.h"
#include "platform/Png.h"
#include "platform/Resources.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"
#include "platform/Texture.h"
#include "platform/sdl/SdlAudio.h"

namespace cb {
namespace {

// Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo (Cmd in place of Ctrl on a Mac). Repeats count, so
// holding the keys walks through the history.
std::optional<Key> editKey(const SDL_KeyboardEvent& key) {
    const Uint16 mod = key.keysym.mod;
    if (!(mod & (KMOD_CTRL | KMOD_GUI)) || (mod & KMOD_ALT)) return std::nullopt;
    if (key.keysym.sym == SDLK_z) return (mod & KMOD_SHIFT) ? Key::Redo : Key::Undo;
    if (key.keysym.sym == SDLK_y) return Key::Redo;
    return std::nullopt;
}

constexpr int kMouseFinger = 0;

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
        if (token_->alive && tex_) SDL_DestroyTexture(tex_);
    }
    SDL_Texture* tex() const { return tex_; }
    int w_of() const { return w_; }
    int h_of() const { return h_; }
    uint64_t version = 0;
    const RendererToken* owner() const { return token_.get(); }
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

struct TextEntry {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t lastUsed = 0;
};


// Deleters for the SDL handles the backend owns.
struct SdlFree {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlFree>;

// A started library or subsystem that stops again when its holder goes.
class Started {
public:
    explicit Started(void (*stop)()) : stop_(stop) {}
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() { stop_(); }

private:
    void (*stop_)();
};

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

// SDL falls back to an invisible video driver when no display answers; that is no window.
bool drawsToNoDisplay(const char* driver) {
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// Everything the constructor creates, in creation order: a step that throws frees what the steps
// before it made, and the members go in reverse order (renderer before window, fonts before the
// font library).
struct SdlResources {
    std::optional<Started> ttf;
    std::optional<Started> video;
    SdlPtr<SDL_Surface> surface;
    SdlPtr<SDL_Window> window;
    SdlPtr<SDL_Renderer> renderer;
};

class SdlBackend : public Backend {
public:
    explicit SdlBackend(const SdlBackendConfig& cfg) : cfg_(cfg) {
        if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
        own_.ttf.emplace(&TTF_Quit);
        token_ = std::make_shared<RendererToken>();
        if (cfg.offscreen) {
            own_.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, cfg.width, cfg.height, 32, SDL_PIXELFORMAT_RGBA32));
            if (!own_.surface) throw std::runtime_error(std::string("cannot create the offscreen picture: ") + SDL_GetError());
            own_.renderer.reset(SDL_CreateSoftwareRenderer(own_.surface.get()));
            width_ = cfg.width;
            height_ = cfg.height;
        } else {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw NoDisplayError(SDL_GetError());
            own_.video.emplace(&quitVideo);
            if (const char* driver = SDL_GetCurrentVideoDriver(); drawsToNoDisplay(driver))
                throw NoDisplayError(std::string("only the invisible video driver \"") + (driver ? driver : "") +
                                     "\" is available");
            SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
            SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
            SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
            Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            own_.window.reset(SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                               cfg.width, cfg.height, flags));
            if (!own_.window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
            window_ = own_.window.get();
            own_.renderer.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
            if (!own_.renderer) own_.renderer.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE));
        }
        if (!own_.renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
        renderer_ = own_.renderer.get();
        if (window_) updateWindowSize();
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        token_->renderer = renderer_;
        if (!cfg.offscreen && !cfg.silent) audio_ = SdlAudioDevice::open();
        if (!audio_) fallbackAudio_ = std::make_unique<RecordingAudioDevice>();
        lastTick_ = SDL_GetPerformanceCounter();
    }

    ~SdlBackend() override {
        for (auto& [k, e] : texts_) SDL_DestroyTexture(e.tex);
        fonts_.clear();
        audio_.reset();
        token_->alive = false;  // the renderer frees every texture it made; own_ goes last
    }

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    bool drawsPictures() const override { return window_ != nullptr; }
    AudioDevice& audio() override { return audio_ ? static_cast<AudioDevice&>(*audio_) : *fallbackAudio_; }

    std::vector<BackendEvent> pollEvents(Input& input) override {
        std::vector<BackendEvent> out;
        if (!window_) return out;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: out.push_back(BackendEvent::Quit); break;
                case SDL_APP_WILLENTERBACKGROUND: out.push_back(BackendEvent::Pause); break;
                case SDL_APP_DIDENTERFOREGROUND: out.push_back(BackendEvent::Resume); break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
                        updateWindowSize();
                    else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                        out.push_back(BackendEvent::Pause);
                    else if (ev.window.event == SDL_WINDOWEVENT_RESTORED)
                        out.push_back(BackendEvent::Resume);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    if (ev.button.button == SDL_BUTTON_LEFT) input.fingerDown(kMouseFinger, mouse(ev.button.x, ev.button.y));
                    lastMouse_ = mouse(ev.button.x, ev.button.y);
                    if (ev.button.button == SDL_BUTTON_RIGHT) gestures_.rightDown(input, lastMouse_);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    if (ev.button.button == SDL_BUTTON_LEFT) input.fingerUp(kMouseFinger, mouse(ev.button.x, ev.button.y));
                    if (ev.button.button == SDL_BUTTON_RIGHT) gestures_.rightUp(input, mouse(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                    if (ev.motion.state & SDL_BUTTON_LMASK)
                        input.fingerMove(kMouseFinger, mouse(ev.motion.x, ev.motion.y));
                    else
                        input.hover(mouse(ev.motion.x, ev.motion.y));
                    lastMouse_ = mouse(ev.motion.x, ev.motion.y);
                    if (ev.motion.state & SDL_BUTTON_RMASK) gestures_.rightMove(input, lastMouse_);
                    break;
                case SDL_MOUSEWHEEL:
                    input.scroll(ev.wheel.preciseY);
                    gestures_.wheel(input, ev.wheel.preciseY, lastMouse_, width_, height_);
                    break;
                case SDL_FINGERDOWN: input.fingerDown(fingerId(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y)); break;
                case SDL_FINGERMOTION: input.fingerMove(fingerId(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y)); break;
                case SDL_FINGERUP: input.fingerUp(fingerId(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y)); break;
                case SDL_KEYDOWN:
                    if (!ev.key.repeat && (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                           ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                        input.keyDown(Key::Back);
                    if (const auto edit = editKey(ev.key)) input.keyDown(*edit);
                    break;
                default: break;
            }
        }
        gestures_.endOfFrame(input);
        return out;
    }

    void render(const Camera& camera, const std::vector<DrawCommand>& commands) override {
        lastCamera_ = camera;
        lastCommands_ = commands;
        ++frame_;
        draw(camera, commands);
        if (window_) SDL_RenderPresent(renderer_);
        trimTextCache();
    }

    bool screenshot(const std::string& path, std::string* error) override {
        // Draw the last frame again and read it before it is presented.
        draw(lastCamera_, lastCommands_);
        std::vector<uint8_t> px(size_t(width_) * height_ * 4);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), width_ * 4) != 0) {
            if (error) *error = std::string("cannot read the picture back: ") + SDL_GetError();
            return false;
        }
        auto bytes = png::encode(px.data(), width_, height_, width_ * 4);
        std::string tmp = path + ".tmp";
        {
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            if (!out) {
                if (error) *error = "cannot write " + path;
                std::remove(tmp.c_str());
                return false;
            }
        }
        if (std::rename(tmp.c_str(), path.c_str()) != 0) {
            if (error) *error = "cannot write " + path;
            std::remove(tmp.c_str());
            return false;
        }
        return true;
    }

    Vec2 measureText(const std::string& fontFile, int px, const std::string& text, int wrap) override {
        TTF_Font* f = font(fontFile, px);
        if (!f) return Backend::measureText(fontFile, px, text, wrap);
        SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), {255, 255, 255, 255}, Uint32(wrap))
                                  : TTF_RenderUTF8_Blended(f, text.c_str(), {255, 255, 255, 255});
        if (!s) return {0, 0};
        Vec2 r{float(s->w), float(s->h)};
        SDL_FreeSurface(s);
        return r;
    }

    void waitForNextFrame(int fps) override {
        if (fps <= 0) fps = 60;
        const Uint64 freq = SDL_GetPerformanceFrequency();
        const Uint64 frameTicks = freq / Uint64(fps);
        Uint64 now = SDL_GetPerformanceCounter();
        Uint64 due = lastTick_ + frameTicks;
        if (now < due) {
            Uint64 ms = (due - now) * 1000 / freq;
            if (ms > 1) SDL_Delay(Uint32(ms - 1));
            while (SDL_GetPerformanceCounter() < due) {
            }
            now = SDL_GetPerformanceCounter();
        }
        lastTick_ = (now - lastTick_ > 4 * frameTicks) ? now : due;
    }

private:
    DesktopGestures gestures_;
    Vec2 lastMouse_;

    void updateWindowSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        width_ = w > 0 ? w : ww;
        height_ = h > 0 ? h : wh;
        scaleX_ = ww > 0 ? float(width_) / ww : 1.0f;
        scaleY_ = wh > 0 ? float(height_) / wh : 1.0f;
    }
    Vec2 mouse(int x, int y) const { return {pixelCentre(x, scaleX_), height_ - pixelCentre(y, scaleY_)}; }
    Vec2 finger(float nx, float ny) const { return {nx * width_, height_ - ny * height_}; }
    int fingerId(SDL_FingerID id) {
        auto it = fingerIds_.find(id);
        if (it != fingerIds_.end()) return it->second;
        int n = 1 + int(fingerIds_.size());
        fingerIds_[id] = n;
        return n;
    }

    SDL_FPoint toPixels(const Camera& cam, Vec2 world) const {
        Vec3 s = cam.worldToScreen({world.x, world.y, 0});
        return {s.x, float(height_) - s.y};
    }

    SDL_Texture* gpuFor(const Texture& t) {
        auto* g = dynamic_cast<SdlGpuTexture*>(t.gpu.get());
        if (g && (g->owner() != token_.get() || g->w_of() != t.width() || g->h_of() != t.height())) {
            t.gpu.reset();
            g = nullptr;
        }
        if (t.width() <= 0 || t.height() <= 0) return nullptr;
        auto& tex = const_cast<Texture&>(t);
        if (!g) {
            SDL_Texture* st = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
            if (!st) return nullptr;
            SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(st, SDL_ScaleModeLinear);
            SDL_UpdateTexture(st, nullptr, t.data(), t.width() * 4);
            auto ng = std::make_unique<SdlGpuTexture>(token_, st, t.width(), t.height());
            ng->version = t.version();
            g = ng.get();
            t.gpu = std::move(ng);
            tex.takePendingRect();
            return g->tex();
        }
        if (g->version != t.version()) {
            IntRect r = tex.takePendingRect();
            if (!r.empty()) {
                SDL_Rect sr{r.x, r.y, r.w, r.h};
                SDL_UpdateTexture(g->tex(), &sr, t.data() + size_t(r.y) * t.width() + r.x, t.width() * 4);
            }
            g->version = t.version();
        }
        return g->tex();
    }

    SDL_Texture* silhouetteFor(const Texture& t) {
        gpuFor(t);
        auto* g = dynamic_cast<SdlGpuTexture*>(t.gpu.get());
        if (!g) return nullptr;
        if (g->silhouette && g->silhouetteVersion == t.version()) return g->silhouette;
        g->freeSilhouette();
        std::vector<Rgba8> px(t.pixels().begin(), t.pixels().end());
        for (auto& p : px) p = {255, 255, 255, p.a};
        SDL_Texture* st = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
        if (!st) return nullptr;
        SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(st, nullptr, px.data(), t.width() * 4);
        g->silhouette = st;
        g->silhouetteVersion = t.version();
        return st;
    }

    static SDL_Color sdlColor(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

    // An unturned textured rectangle is copied rather than drawn as two triangles: the software
    // renderer's triangle path garbles large textures (a full-screen 1920 x 1080 picture).
    bool copyRect(SDL_Texture* tex, const SDL_FPoint p[4], const Rect& uv, const SDL_Color& col) {
        if (!tex || p[0].x != p[3].x || p[1].x != p[2].x || p[0].y != p[1].y || p[2].y != p[3].y) return false;
        int tw = 0, th = 0;
        if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0) return false;
        const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
        SDL_Rect src{int(std::lround(std::min(u0, u1) * tw)), int(std::lround(std::min(v0, v1) * th)),
                     int(std::lround(std::fabs(uv.w) * tw)), int(std::lround(std::fabs(uv.h) * th))};
        if (src.w <= 0 || src.h <= 0) return true;
        // Snapped to the pixel grid input uses, so a pixel shows the texel a press on it reaches.
        const float x0 = snapToPixelEdge(std::min(p[0].x, p[1].x)), x1 = snapToPixelEdge(std::max(p[0].x, p[1].x));
        const float y0 = snapToPixelEdge(std::min(p[0].y, p[3].y)), y1 = snapToPixelEdge(std::max(p[0].y, p[3].y));
        if (x1 <= x0 || y1 <= y0) return true;
        SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
        // Texture row 0 is the picture's bottom row, which SDL takes as its top row.
        int flip = SDL_FLIP_NONE;
        if ((u0 < u1) != (p[0].x < p[1].x)) flip |= SDL_FLIP_HORIZONTAL;
        if ((v0 < v1) == (p[0].y > p[3].y)) flip |= SDL_FLIP_VERTICAL;
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        return true;
    }

    void quad(SDL_Texture* tex, const SDL_FPoint p[4], const Rect& uv, const Color& c) {
        SDL_Color col = sdlColor(c);
        if (copyRect(tex, p, uv, col)) return;
        float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
        SDL_Vertex v[4] = {
            {p[0], col, {u0, v0}}, {p[1], col, {u1, v0}}, {p[2], col, {u1, v1}}, {p[3], col, {u0, v1}}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
    }

    void draw(const Camera& cam, const std::vector<DrawCommand>& commands) {
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        Rect pr = cam.pixelRect();
        SDL_Rect clip{int(std::lround(pr.x)), int(std::lround(height_ - pr.y - pr.h)), int(std::lround(pr.w)),
                      int(std::lround(pr.h))};
        SDL_RenderSetClipRect(renderer_, &clip);
        Vec2 ppu = cam.pixelsPerUnit();
        for (const DrawCommand& c : commands) {
            SDL_FPoint p[4];
            for (int i = 0; i < 4; ++i) p[i] = toPixels(cam, c.corners[i]);
            if (c.kind == DrawCommand::Kind::Text) {
                drawText(cam, c, ppu);
                continue;
            }
            SDL_Texture* tex = c.texture ? gpuFor(*c.texture) : nullptr;
            if (c.texture && !tex) continue;
            if (c.material && c.texture && c.material->getFloat("_Outline") == 1.0f &&
                c.material->getFloat("_OutlineEnable") == 1.0f) {
                float size = c.material->getFloat("_OutlineSize");
                SDL_Texture* sil = silhouetteFor(*c.texture);
                if (sil && size > 0) {
                    Color oc = c.material->getColor("_OutlineColor");
                    oc.a *= c.color.a;  // the outline fades with its image
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (!dx && !dy) continue;
                            SDL_FPoint q[4];
                            float len = (dx && dy) ? 0.70710678f : 1.0f;
                            for (int i = 0; i < 4; ++i) q[i] = {p[i].x + dx * size * len, p[i].y + dy * size * len};
                            quad(sil, q, c.uv, oc);
                        }
                }
            }
            quad(tex, p, c.uv, c.color);
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
    }

    void drawText(const Camera& cam, const DrawCommand& c, Vec2 ppu) {
        const Text& t = *c.text;
        std::string file;
        try {
            file = Resources::fontFile(t.font());
        } catch (const ResourceError& e) {
            if (missingFonts_.insert({t.font(), 0}).second) Log::error(e.what());
            return;
        }
        const Transform& tr = c.object->transform();
        Vec3 ls = tr.lossyScale();
        float sy = std::fabs(ls.y) * ppu.y, sx = std::fabs(ls.x) * ppu.x;
        if (sy <= 0 || sx <= 0) return;
        int px = std::max(1, int(std::lround(t.fontSize() * sy)));
        Rect r = tr.localRect();
        int wrap = t.wrap() ? std::max(1, int(r.w * sx)) : 0;
        int col = int(t.alignment()) % 3;  // 0 left, 1 centre, 2 right
        int row = int(t.alignment()) / 3;  // 0 upper, 1 middle, 2 lower
        TextEntry* e = textTexture(file, px, wrap, col, t.text());
        if (!e) return;
        float w = e->w / sx, h = e->h / sy;  // local units
        float x0 = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
        float y0 = row == 0 ? r.y + r.h - h : row == 1 ? r.y + (r.h - h) * 0.5f : r.y;
        Affine m = tr.worldMatrix();
        Vec2 local[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
        SDL_FPoint p[4];
        for (int i = 0; i < 4; ++i) p[i] = toPixels(cam, m.apply(local[i]));
        // The rendered surface has its top row first: flip v.
        quad(e->tex, p, {0, 1, 1, -1}, c.color);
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

    TextEntry* textTexture(const std::string& file, int px, int wrap, int align, const std::string& text) {
        TextKey key{file, px, wrap, align, text};
        auto it = texts_.find(key);
        if (it != texts_.end()) {
            it->second.lastUsed = frame_;
            return &it->second;
        }
        TTF_Font* f = font(file, px);
        if (!f) return nullptr;
        TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT : align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
        SDL_Color white{255, 255, 255, 255};
        const std::string shown = withPlainLineBreaks(text);  // the wrapper breaks at CR and at LF alike
        SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white, Uint32(wrap))
                                  : TTF_RenderUTF8_Blended(f, shown.c_str(), white);
        if (!s) return nullptr;
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
        TextEntry e{tex, s->w, s->h, frame_};
        SDL_FreeSurface(s);
        if (!tex) return nullptr;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return &texts_.emplace(key, e).first->second;
    }

    void trimTextCache() {
        if (texts_.size() < 512) return;
        for (auto it = texts_.begin(); it != texts_.end();) {
            if (frame_ - it->second.lastUsed > 120) {
                SDL_DestroyTexture(it->second.tex);
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
    }

    SdlResources own_;  // first member: destroyed after everything that uses the renderer
    SdlBackendConfig cfg_;
    SDL_Window* window_ = nullptr;      // own_.window (null offscreen)
    SDL_Renderer* renderer_ = nullptr;  // own_.renderer
    std::shared_ptr<RendererToken> token_;
    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    std::unique_ptr<SdlAudioDevice> audio_;
    std::unique_ptr<RecordingAudioDevice> fallbackAudio_;
    std::map<std::string, SdlPtr<TTF_Font>> fonts_;
    std::map<TextKey, TextEntry> texts_;
    std::map<std::string, int> missingFonts_;
    std::unordered_map<SDL_FingerID, int> fingerIds_;
    Camera lastCamera_;
    std::vector<DrawCommand> lastCommands_;
    uint64_t frame_ = 0;
    Uint64 lastTick_ = 0;
};

}  // namespace

std::unique_ptr<Backend> createSdlBackend(const SdlBackendConfig& config) {
    return std::make_unique<SdlBackend>(config);
}

}  // namespace cb
