#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "render/Camera.h"
#include "engine/DesktopGestures.h"
#include "engine/Input.h"
#include "os/Log.h"
#include "render/Material.h"
#include "render/PixelGrid.h"
#include "codecs/Png.h"
#include "render/Resources.h"
#include "engine/SceneObject.h"
#include "ui/Text.h"
#include "render/TextCache.h"
#include "render/Texture.h"
#include "platform/sdl/SdlAudio.h"
#include "render/SoftCanvas.h"
#include "render/SoftFrame.h"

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

// The keyboard's way through a screen: Tab and Shift+Tab, Return and Space, the arrows (without
// Ctrl, Alt or the system key, which belong to the window manager and the edit keys).
std::optional<Key> focusKey(const SDL_KeyboardEvent& key) {
    const Uint16 mod = key.keysym.mod;
    if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return std::nullopt;
    switch (key.keysym.sym) {
        case SDLK_TAB: return (mod & KMOD_SHIFT) ? Key::Previous : Key::Next;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE: return key.repeat ? std::nullopt : std::optional<Key>(Key::Press);
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return std::nullopt;
    }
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
            if (!own_.surface)
                throw std::runtime_error(std::string("cannot create the offscreen picture: ") + SDL_GetError());
            own_.renderer.reset(SDL_CreateSoftwareRenderer(own_.surface.get()));
            width_ = cfg.width;
            height_ = cfg.height;
        } else {
            // A driver asked for by name goes before SDL's own choice and the environment's.
            if (!cfg.videoDriver.empty())
                SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, cfg.videoDriver.c_str(), SDL_HINT_OVERRIDE);
            const int started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            if (!cfg.videoDriver.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            if (started != 0) throw NoDisplayError(SDL_GetError());
            own_.video.emplace(&quitVideo);
            if (const char* driver = SDL_GetCurrentVideoDriver(); drawsToNoDisplay(driver))
                throw NoDisplayError(std::string("only the invisible video driver \"") + (driver ? driver : "") +
                                     "\" is available");
            SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
            SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
            SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
            Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
            int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = cfg.width, h = cfg.height;
            SDL_Rect screen{};
            if (cfg.fullscreen && SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0) {
                // Made at the screen's own size and place: without a window manager to honour the
                // full-screen request, the window would keep the asked-for size while the
                // renderer drew for the whole screen (a cropped picture, taps off target).
                flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
                x = screen.x;
                y = screen.y;
                w = screen.w;
                h = screen.h;
            } else if (cfg.fullscreen) {
                flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            }
            own_.window.reset(SDL_CreateWindow(cfg.title.c_str(), x, y, w, h, flags));
            if (!own_.window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
            window_ = own_.window.get();
            // The software renderer unless a renderer is asked for by name (SDL_RENDER_DRIVER): it
            // draws the damaged tiles into the window's own picture, which then travels to the
            // screen by those rectangles alone (no full-window copy per frame, as a renderer
            // that does not keep its back buffer needs). The picture is the window system's shared
            // memory, not a texture of a hidden renderer.
            const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
            if (!asked || !*asked) {
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
                own_.renderer.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE));
            }
            if (!own_.renderer)
                own_.renderer.reset(
                    SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
            if (!own_.renderer) own_.renderer.reset(SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE));
        }
        if (!own_.renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
        renderer_ = own_.renderer.get();
        if (window_) updateWindowSize();
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info{};
        softwareRenderer_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        token_->renderer = renderer_;
        if (!cfg.offscreen && !cfg.silent) {
            std::string why;
            audio_ = SdlAudioDevice::open(&why);
            if (!audio_) Log::info("sound is off: no sound device answers (" + why + ")");
        }
        if (!audio_) fallbackAudio_ = std::make_unique<RecordingAudioDevice>();
        lastTick_ = SDL_GetPerformanceCounter();
    }

    ~SdlBackend() override {
        texts_.clear();
        if (keep_) SDL_DestroyTexture(keep_);
        fonts_.clear();
        audio_.reset();
        token_->alive = false;  // the renderer frees every texture it made; own_ goes last
    }

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    bool drawsPictures() const override { return window_ != nullptr || cfg_.drawEveryFrame; }
    AudioDevice& audio() override { return audio_ ? static_cast<AudioDevice&>(*audio_) : *fallbackAudio_; }

    std::vector<BackendEvent> pollEvents(Input& input) override {
        std::vector<BackendEvent> out;
        if (!window_) return out;
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: out.push_back(BackendEvent::Quit); break;
                case SDL_DROPFILE:
                    if (ev.drop.file) {
                        input.dropFile(ev.drop.file);
                        SDL_free(ev.drop.file);
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND: out.push_back(BackendEvent::Pause); break;
                case SDL_APP_DIDENTERFOREGROUND: out.push_back(BackendEvent::Resume); break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED) {
                        updateWindowSize();
                        lostPicture();
                        out.push_back(BackendEvent::Repaint);
                    } else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        lostPicture();
                        out.push_back(BackendEvent::Repaint);
                    } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
                        out.push_back(BackendEvent::Pause);
                    else if (ev.window.event == SDL_WINDOWEVENT_RESTORED)
                        out.push_back(BackendEvent::Resume);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    if (ev.button.button == SDL_BUTTON_LEFT)
                        input.fingerDown(kMouseFinger, mouse(ev.button.x, ev.button.y));
                    lastMouse_ = mouse(ev.button.x, ev.button.y);
                    if (ev.button.button == SDL_BUTTON_RIGHT) gestures_.rightDown(input, lastMouse_);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                    if (ev.button.button == SDL_BUTTON_LEFT)
                        input.fingerUp(kMouseFinger, mouse(ev.button.x, ev.button.y));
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
                case SDL_FINGERDOWN:
                    input.fingerDown(fingerId(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    input.fingerMove(fingerId(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    input.fingerUp(fingerId(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_KEYDOWN:
                    if (!ev.key.repeat && (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                           ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                        input.keyDown(Key::Back);
                    if (const auto edit = editKey(ev.key)) input.keyDown(*edit);
                    if (const auto focus = focusKey(ev.key)) input.keyDown(*focus);
                    break;
                default: break;
            }
        }
        gestures_.endOfFrame(input);
        return out;
    }

    void render(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage) override {
        lastCamera_ = camera;
        lastCommands_ = commands;
        ++frame_;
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
        trimTextCache();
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

    Vec2 measureText(const std::string& fontFile, int px, const std::string& text, int wrap, int column) override {
        // The text is set once, for its size and for drawing.
        TextEntry* e = textTexture(fontFile, px, wrap, column, text);
        if (!e) return font(fontFile, px) ? Vec2{0, 0} : Backend::measureText(fontFile, px, text, wrap, column);
        return {float(e->w), float(e->h)};
    }

    void waitForNextFrame(int fps) override {
        if (fps <= 0) fps = 60;
        const Uint64 freq = SDL_GetPerformanceFrequency();
        const Uint64 frameTicks = freq / Uint64(fps);
        Uint64 now = SDL_GetPerformanceCounter();
        Uint64 due = lastTick_ + frameTicks;
        if (now < due) {
            Uint64 ms = (due - now) * 1000 / freq;
            // A slow pace (gentle animations only) waits for input meanwhile: a press, a key or
            // the window's own events start the next frame at once. Pointer motion alone does not.
            if (window_ && fps < 60 && ms > 1 && SDL_WaitEventTimeout(nullptr, int(ms - 1)) == 1 && pressQueued()) {
                lastTick_ = SDL_GetPerformanceCounter();
                return;
            }
            now = SDL_GetPerformanceCounter();
            ms = now < due ? (due - now) * 1000 / freq : 0;
            // Sleep to within a millisecond of the due time, then yield until it comes.
            if (ms > 1) SDL_Delay(Uint32(ms - 1));
            while (SDL_GetPerformanceCounter() < due) SDL_Delay(0);
            now = SDL_GetPerformanceCounter();
        }
        lastTick_ = (now - lastTick_ > 4 * frameTicks) ? now : due;
    }

    void forgetKeptPictures() override { soft_.forgetKeptPictures(); }

    // The window's picture is gone: nothing kept stands for it.
    void lostPicture() { soft_.lostPicture(); }

    // Whether an event other than pointer motion waits in the queue.
    static bool pressQueued() {
        SDL_Event e[32];
        const int n = SDL_PeepEvents(e, 32, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int i = 0; i < n; ++i)
            if (e[i].type != SDL_MOUSEMOTION && e[i].type != SDL_FINGERMOTION) return true;
        return false;
    }

    void waitForInput(double timeoutSeconds) override {
        if (!window_) return;
        // Peeks: the event stays queued for the next pollEvents.
        if (timeoutSeconds < 0)
            SDL_WaitEvent(nullptr);
        else
            SDL_WaitEventTimeout(nullptr, int(std::ceil(timeoutSeconds * 1000)));
        lastTick_ = SDL_GetPerformanceCounter();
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
    SDL_Surface* softTarget() const { return own_.surface ? own_.surface.get() : SDL_GetWindowSurface(window_); }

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
        const Text& t = *c.text;
        TextEntry* e = textTexture(t.layoutFontFile(), c.textPixelSize, c.textWrap, t.layoutColumn(), t.text());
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
                const Text& t = *c.text;
                TextEntry* e = textTexture(t.layoutFontFile(), c.textPixelSize, c.textWrap, t.layoutColumn(), t.text());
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
        float size = 0;
        Color oc;
        if (outlineOf(c, size, oc))
            if (SDL_Texture* sil = silhouetteFor(*c.texture))
                forEachOutlineOffset(size, [&](float dx, float dy) {
                    SDL_FPoint q[4];
                    for (int i = 0; i < 4; ++i) q[i] = {p[i].x + dx, p[i].y + dy};
                    quad(sil, q, c.uv, oc);
                });
        quad(tex, p, c.uv, c.color);
    }

    void drawText(const DrawCommand& c, const SDL_FPoint p[4]) {
        const Text& t = *c.text;
        TextEntry* e = textTexture(t.layoutFontFile(), c.textPixelSize, c.textWrap, t.layoutColumn(), t.text());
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

    TextEntry* textTexture(const std::string& file, int px, int wrap, int align, const std::string& text) {
        TextKey key{file, px, wrap, align, text};
        if (TextEntry* kept = texts_.find(key, frame_)) return kept;
        TTF_Font* f = font(file, px);
        if (!f) return nullptr;
        TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                : TTF_WRAPPED_ALIGN_RIGHT);
        SDL_Color white{255, 255, 255, 255};
        const std::string shown = withPlainLineBreaks(text);  // the wrapper breaks at CR and at LF alike
        SDL_Surface* s = wrap > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white, Uint32(wrap))
                                  : TTF_RenderUTF8_Blended(f, shown.c_str(), white);
        if (!s) return nullptr;
        TextEntry e{nullptr, nullptr, s->w, s->h};
        if (softwareRenderer_)
            e.pixels = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        else
            e.tex = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        if (!e.tex && !e.pixels) return nullptr;
        if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        return texts_.add(std::move(key), e, frame_);
    }

    // A text's renderer texture, made from its pixels when a turned text needs one.
    SDL_Texture* textureOf(TextEntry& e) {
        if (!e.tex && e.pixels) {
            e.tex = SDL_CreateTextureFromSurface(renderer_, e.pixels);
            if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        }
        return e.tex;
    }

    void trimTextCache() { texts_.trim(frame_, 512, 120); }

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
    TextCache<TextEntry> texts_;
    std::map<std::string, int> missingFonts_;
    std::unordered_map<SDL_FingerID, int> fingerIds_;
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
    bool softwareRenderer_ = false;
    SDL_Texture* keep_ = nullptr;  // keeps the picture for renderers that do not
    int keepW_ = 0, keepH_ = 0;
    uint64_t frame_ = 0;
    Uint64 lastTick_ = 0;
};

}  // namespace

std::unique_ptr<Backend> createSdlBackend(const SdlBackendConfig& config) {
    return std::make_unique<SdlBackend>(config);
}

void wakeSdlEventWait() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

void showSdlMessage(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

}  // namespace cb
