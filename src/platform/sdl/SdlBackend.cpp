#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/Input.h"
#include "engine/InputMap.h"
#include "os/Log.h"
#include "render/PixelGrid.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderer.h"

namespace cb {
namespace {

// An SDL key as the input map names it.
KeyStroke strokeOf(const SDL_KeyboardEvent& key) {
    KeyStroke s;
    switch (key.keysym.sym) {
        case SDLK_z: s.name = KeyStroke::Z; break;
        case SDLK_y: s.name = KeyStroke::Y; break;
        case SDLK_TAB: s.name = KeyStroke::Tab; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: s.name = KeyStroke::Enter; break;
        case SDLK_SPACE: s.name = KeyStroke::Space; break;
        case SDLK_LEFT: s.name = KeyStroke::Left; break;
        case SDLK_RIGHT: s.name = KeyStroke::Right; break;
        case SDLK_UP: s.name = KeyStroke::Up; break;
        case SDLK_DOWN: s.name = KeyStroke::Down; break;
        default: break;
    }
    // The keys that go back by where they are, whatever the layout calls them.
    if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) s.name = KeyStroke::Escape;
    if (key.keysym.scancode == SDL_SCANCODE_AC_BACK) s.name = KeyStroke::PhoneBack;
    const Uint16 mod = key.keysym.mod;
    s.shift = (mod & KMOD_SHIFT) != 0;
    s.ctrl = (mod & KMOD_CTRL) != 0;
    s.alt = (mod & KMOD_ALT) != 0;
    s.system = (mod & KMOD_GUI) != 0;
    s.repeat = key.repeat != 0;
    return s;
}

PointerFingers::Button buttonOf(Uint8 sdlButton) {
    return sdlButton == SDL_BUTTON_LEFT    ? PointerFingers::Button::Left
           : sdlButton == SDL_BUTTON_RIGHT ? PointerFingers::Button::Right
                                           : PointerFingers::Button::Other;
}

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
        renderer_ = SdlRenderer::create(own_.renderer.get(), window_, own_.surface.get());
        if (window_)
            updateWindowSize();
        else
            renderer_->setSize(width_, height_);
        if (!cfg.offscreen && !cfg.silent) {
            std::string why;
            audio_ = SdlAudioDevice::open(&why);
            if (!audio_) Log::info("sound is off: no sound device answers (" + why + ")");
        }
        if (!audio_) fallbackAudio_ = std::make_unique<RecordingAudioDevice>();
        lastTick_ = SDL_GetPerformanceCounter();
    }

    ~SdlBackend() override {
        renderer_.reset();  // before the renderer it draws with (own_ goes last)
        audio_.reset();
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
                    if (ev.button.which != SDL_TOUCH_MOUSEID)
                        pointer_.press(input, buttonOf(ev.button.button), mouse(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.which != SDL_TOUCH_MOUSEID)
                        pointer_.release(input, buttonOf(ev.button.button), mouse(ev.button.x, ev.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (ev.motion.which != SDL_TOUCH_MOUSEID)
                        pointer_.move(input, (ev.motion.state & SDL_BUTTON_LMASK) != 0,
                                      (ev.motion.state & SDL_BUTTON_RMASK) != 0, mouse(ev.motion.x, ev.motion.y));
                    break;
                case SDL_MOUSEWHEEL: pointer_.wheel(input, ev.wheel.preciseY, pointer_.last(), width_, height_); break;
                case SDL_FINGERDOWN:
                    input.fingerDown(pointer_.touchFinger(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    input.fingerMove(pointer_.touchFinger(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    input.fingerUp(pointer_.touchFinger(ev.tfinger.fingerId), finger(ev.tfinger.x, ev.tfinger.y));
                    pointer_.touchLifted(ev.tfinger.fingerId);
                    break;
                case SDL_KEYDOWN:
                    if (const auto key = keyAction(strokeOf(ev.key)).key) input.keyDown(*key);
                    break;
                default: break;
            }
        }
        pointer_.endOfFrame(input);
        return out;
    }

    void render(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage) override {
        renderer_->render(camera, commands, damage);
    }
    bool screenshot(const std::string& path, std::string* error) override { return renderer_->screenshot(path, error); }
    Vec2 measureText(const std::string& fontFile, int px, const std::string& text, int wrap, int column) override {
        if (const auto size = renderer_->measureText(fontFile, px, text, wrap, column)) return *size;
        return Backend::measureText(fontFile, px, text, wrap, column);
    }
    void forgetKeptPictures() override { renderer_->forgetKeptPictures(); }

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
    void updateWindowSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(own_.renderer.get(), &w, &h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        width_ = w > 0 ? w : ww;
        height_ = h > 0 ? h : wh;
        scaleX_ = ww > 0 ? float(width_) / ww : 1.0f;
        scaleY_ = wh > 0 ? float(height_) / wh : 1.0f;
        renderer_->setSize(width_, height_);
    }
    // The window's picture is gone: nothing kept stands for it.
    void lostPicture() { renderer_->lostPicture(); }
    Vec2 mouse(int x, int y) const { return {pixelCentre(x, scaleX_), height_ - pixelCentre(y, scaleY_)}; }
    Vec2 finger(float nx, float ny) const { return {nx * width_, height_ - ny * height_}; }

    SdlResources own_;  // first member: destroyed after everything that uses the renderer
    SdlBackendConfig cfg_;
    SDL_Window* window_ = nullptr;  // own_.window (null offscreen)
    std::unique_ptr<SdlRenderer> renderer_;
    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    std::unique_ptr<SdlAudioDevice> audio_;
    std::unique_ptr<RecordingAudioDevice> fallbackAudio_;
    PointerFingers pointer_;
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
