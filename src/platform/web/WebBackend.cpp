#include "platform/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/InputMap.h"
#include "os/Log.h"
#include "render/Camera.h"
#include "render/PixelGrid.h"
#include "render/Resources.h"
#include "render/Screenshot.h"
#include "platform/web/WebAccess.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebCanvas2d.h"
#include "platform/web/WebGlRenderer.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebText.h"

// clang-format off
// Wakes the loop whenever the canvas's box changes size, whatever changed it.
EM_JS(void, cb_observe_canvas_size, (), {
    const canvas = document.getElementById('canvas');
    if (!canvas || typeof ResizeObserver === 'undefined') return;
    new ResizeObserver(() => { if (Module._cb_web_canvas_resized) Module._cb_web_canvas_resized(); }).observe(canvas);
});
// Which renderer the page chose (colorbook-page.js): 1 the 2D canvas, 0 WebGL2; 2 when the
// address forces WebGL2.
EM_JS(int, cb_page_renderer, (), {
    const r = cbPage.chooseRenderer();
    return r === '2d' ? 1 : cbPage.parameter('renderer') === 'webgl2' ? 2 : 0;
});
// The canvas element once more, without the WebGL context it held (a canvas keeps the first
// kind of context it gave), in the same place with the same attributes.
EM_JS(void, cb_replace_canvas, (), {
    const old = document.getElementById('canvas');
    const fresh = old.cloneNode(false);
    old.replaceWith(fresh);
    Module.canvas = fresh;
});
EM_JS(void, cb_page_renderer_now, (int canvas2d, const char* why), {
    cbPage.rendererNow(canvas2d ? '2d' : 'webgl2', UTF8ToString(why));
});
// clang-format on

namespace cb::web {
namespace {

constexpr const char* kCanvas = "#canvas";

// Runs a frame now, inside the page's event handler. A lifted finger or mouse button is where a
// button's click happens, and some of what a click does (the file picker) a browser allows only
// while the tap's own event runs; at the next animation frame Safari no longer counts it as the
// person's doing.
void frameInsideInput();

// A key of the page's keyboard event as the input map names it: the back keys and the focus keys
// by what they mean, the edit keys by where they are (Z and Y on any layout).
KeyStroke strokeOf(const EmscriptenKeyboardEvent& e) {
    auto is = [&e](const char* name) { return std::strcmp(e.key, name) == 0; };
    auto at = [&e](const char* code) { return std::strcmp(e.code, code) == 0; };
    KeyStroke s;
    if (is("Escape"))
        s.name = KeyStroke::Escape;
    else if (is("GoBack") || is("BrowserBack"))
        s.name = KeyStroke::PhoneBack;
    else if (at("KeyZ"))
        s.name = KeyStroke::Z;
    else if (at("KeyY"))
        s.name = KeyStroke::Y;
    else if (is("Tab"))
        s.name = KeyStroke::Tab;
    else if (is("Enter"))
        s.name = KeyStroke::Enter;
    else if (is(" ") || at("Space"))
        s.name = KeyStroke::Space;
    else if (is("ArrowLeft"))
        s.name = KeyStroke::Left;
    else if (is("ArrowRight"))
        s.name = KeyStroke::Right;
    else if (is("ArrowUp"))
        s.name = KeyStroke::Up;
    else if (is("ArrowDown"))
        s.name = KeyStroke::Down;
    s.shift = e.shiftKey;
    s.ctrl = e.ctrlKey;
    s.alt = e.altKey;
    s.system = e.metaKey;
    s.repeat = e.repeat;
    return s;
}

// --- the window half ------------------------------------------------------------------------

class WebBackend;
WebBackend* gBackend = nullptr;  // the one the page draws with

class WebBackend : public Backend {
public:
    WebBackend() {
        gBackend = this;
        const int choice = cb_page_renderer();
        if (choice != 1) renderer_ = createWebGlRenderer({[this] { restored(); }, [this] { switchTo2d(); }});
        if (renderer_) {
            cb_page_renderer_now(0, "");
        } else if (choice == 2) {
            throw std::runtime_error("this browser gives no WebGL2 context");
        } else {
            renderer_ = Canvas2d::create();
            if (!renderer_) throw std::runtime_error("this browser gives the canvas neither a WebGL2 nor a 2D context");
            cb_page_renderer_now(1, choice == 1 ? "" : "no WebGL2 context");
        }
        updateSize();
        audio_ = createWebAudioDevice();
        installInput();
    }

    // WebGL2's context came back: the next frame draws everything.
    void restored() {
        sizeChanged_ = true;
        drawnOnce_ = false;
        wakeMainLoop();
    }

    // From WebGL2 to the 2D canvas on a canvas element of its own (a canvas keeps the first kind
    // of context it gave); the next frame draws it all.
    void switchTo2d() {
        renderer_.reset();
        cb_replace_canvas();
        renderer_ = Canvas2d::create();
        if (!renderer_) {
            Log::error("the canvas gives no 2D context either: nothing can be drawn");
            return;
        }
        installCanvasInput();
        width_ = height_ = 0;  // the new canvas is sized at the next frame
        sizeChanged_ = true;
        drawnOnce_ = false;
        cb_page_renderer_now(1, "WebGL2 lost and not restored");
        Log::info("WebGL2 was lost and not restored: drawing through the 2D canvas");
        wakeMainLoop();
    }

    ~WebBackend() override {
        if (gBackend == this) gBackend = nullptr;
    }

    // Input is queued that the last frame left for the next (held input waits for the late
    // pack, which wakes the loop).
    bool inputWaiting() const { return (!pending_.empty() && !assetsArriving()) || resizeWaiting_; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    bool drawsPictures() const override { return true; }
    AudioDevice& audio() override { return *audio_; }

    std::vector<BackendEvent> pollEvents(Input& input) override {
        std::vector<BackendEvent> out;
        // A frame takes the input of one canvas size. What came while the canvas still had the
        // last frame's size was aimed at that picture: it goes through at that size, and the new
        // size, with what came after it, waits for the next frame (inputWaiting).
        const CanvasSize last{width_, height_, dpr_};
        size_t take = pending_.size();
        bool atLast = false;
        for (size_t i = 0; i < pending_.size(); ++i) {
            const CanvasSize& at = pending_[i].css.canvas;
            if (at.w == 0) continue;  // no position
            if (at == last) {
                atLast = true;
            } else {
                if (atLast) take = i;
                break;
            }
        }
        // Input at the last frame's size keeps that size for this frame; a new one waits.
        if (atLast) {
            const CanvasSize now = measure();
            resizeWaiting_ = !(now == last);
        } else {
            resizeWaiting_ = false;
            updateSize();
        }
        // A resized canvas lost its picture: the next frame draws all of it.
        if (sizeChanged_) out.push_back(BackendEvent::Repaint);
        sizeChanged_ = false;
        // Until the late pack's pictures are in, input is held (in order) for a later frame.
        const bool hold = assetsArriving();
        if (hold) take = 0;
        for (size_t i = 0; i < take; ++i) {
            const Pending& p = pending_[i];
            // Turned into pixels of the canvas as this frame has it: a press that came after a
            // resize (a turned phone, the address bar going) and before this frame is in the new
            // canvas.
            const Vec2 pos = toScreen(p.css);
            switch (p.kind) {
                case Pending::Down: input.fingerDown(p.finger, pos); break;
                case Pending::Move: input.fingerMove(p.finger, pos); break;
                case Pending::Up: input.fingerUp(p.finger, pos); break;
                case Pending::MousePress: pointer_.press(input, PointerFingers::Button(p.finger), pos); break;
                case Pending::MouseRelease: pointer_.release(input, PointerFingers::Button(p.finger), pos); break;
                case Pending::MouseMove: pointer_.move(input, (p.finger & 1) != 0, (p.finger & 2) != 0, pos); break;
                case Pending::Wheel: pointer_.wheel(input, p.amount, pos, width_, height_); break;
                case Pending::KeyPress: input.keyDown(static_cast<Key>(p.finger)); break;
                case Pending::Cancel: input.cancelAll(); break;
            }
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(take));
        if (!hold)
            for (int n = takeBackPresses(); n > 0; --n) input.keyDown(Key::Back);
        pointer_.endOfFrame(input);
        return out;
    }

    void render(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage) override {
        if (!renderer_ || !renderer_->drawing()) return;  // drawn whole once it can draw again
        lastCamera_ = camera;
        lastCommands_ = commands;
        renderer_->paint(camera, commands, drawnOnce_ ? damage : Damage::whole(), width_, height_);
        drawnOnce_ = true;
        renderer_->endFrame();
        notifyFrameDrawn();
    }

    bool screenshot(const std::string& path, std::string* error) override {
        if (!renderer_) {
            if (error) *error = "nothing draws the page's canvas";
            return false;
        }
        const std::vector<uint8_t> picture = wholePicture();
        return writeScreenshot(path, picture.data(), width_, height_, width_ * 4, error);
    }

    void forgetKeptPictures() override {
        if (renderer_) renderer_->forgetKeptPictures();
    }

    // The last frame drawn whole from its commands alone, RGBA, top row first.
    std::vector<uint8_t> wholePicture() {
        renderer_->forgetKeptPictures();
        renderer_->paint(lastCamera_, lastCommands_, Damage::whole(), width_, height_);
        return renderer_->read();
    }

    int textBoxes(int* out, int max) const {
        int n = 0;
        for (const DrawCommand& c : lastCommands_) {
            if (c.kind != DrawCommand::Kind::Text || n >= max) continue;
            const IntRect r = pixelBounds(lastCamera_, c);
            if (r.empty()) continue;
            out[4 * n] = r.x, out[4 * n + 1] = r.y, out[4 * n + 2] = r.w, out[4 * n + 3] = r.h;
            ++n;
        }
        return n;
    }

    // How many canvas pixels differ from a whole redraw of the last frame drawn (0: its partial
    // repaints left exactly the picture a full one draws; -1: nothing to compare yet). For tests.
    int redrawDifferences() {
        if (!drawnOnce_ || !renderer_ || !renderer_->drawing()) return -1;
        // What the canvas shows against what a whole redraw puts there.
        const std::vector<uint8_t> kept = renderer_->read(), whole = wholePicture();
        int differ = 0;
        for (size_t i = 0; i + 3 < kept.size() && i + 3 < whole.size(); i += 4)
            differ += std::memcmp(&kept[i], &whole[i], 4) != 0;
        return differ;
    }

    Vec2 measureText(const std::string& fontFile, int px, const std::string& text, int wrap, int) override {
        int w = 0, h = 0;
        web::measureText(fontFile, px, text, wrap, w, h);
        return {float(w), float(h)};
    }

private:
    // --- input -----------------------------------------------------------------------------
    struct CanvasSize {
        int w = 0, h = 0;  // device pixels
        double dpr = 0;
        bool operator==(const CanvasSize&) const = default;
    };
    struct CssPoint {
        long x = 0, y = 0;
        CanvasSize canvas;  // the canvas's size when the event came
    };
    struct Pending {
        // Down, Move, Up: a finger (a touch, or the accessible mirror's tap); MousePress and
        // MouseRelease: a button (PointerFingers::Button in `finger`); MouseMove: the buttons held
        // (1 left, 2 right); KeyPress: the app's key.
        enum Kind { Down, Move, Up, MousePress, MouseRelease, MouseMove, Wheel, KeyPress, Cancel } kind;
        int finger = 0;
        CssPoint css;  // from the canvas's top-left corner
        float amount = 0;
    };

    // The page gives whole CSS pixels; a press stands for the centre of the one it is on. Turned
    // into the canvas's pixels when the frame takes it, with the size the frame has measured.
    Vec2 toScreen(CssPoint p) const {
        return {pixelCentre(int(p.x), float(dpr_)), float(height_) - pixelCentre(int(p.y), float(dpr_))};
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const CssPoint p{t.targetX, t.targetY, b->measure()};
            const int f = b->pointer_.touchFinger(t.identifier);
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART: b->pending_.push_back({Pending::Down, f, p}); break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE: b->pending_.push_back({Pending::Move, f, p}); break;
                default:  // end and cancel both lift the finger where it was
                    b->pending_.push_back({Pending::Up, f, p});
                    b->pointer_.touchLifted(t.identifier);
                    break;
            }
        }
        if (type == EMSCRIPTEN_EVENT_TOUCHEND) frameInsideInput();
        return EM_TRUE;  // the page neither scrolls, zooms nor makes mouse events of it
    }

    // The page's mouse buttons: 0 the left, 2 the right.
    static std::optional<PointerFingers::Button> buttonOf(int button) {
        if (button == 0) return PointerFingers::Button::Left;
        if (button == 2) return PointerFingers::Button::Right;
        return std::nullopt;
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        // A pointer that only hovers changes nothing on screen: it is taken at the next frame,
        // and a resting or sleeping loop stays so.
        if (type != EMSCRIPTEN_EVENT_MOUSEMOVE || (e->buttons & 3) != 0) wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        const CssPoint p{e->targetX, e->targetY, b->measure()};
        b->lastMouse_ = p;
        const auto button = buttonOf(e->button);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (button) b->pending_.push_back({Pending::MousePress, int(*button), p});
                break;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (button && b->held(*button)) b->pending_.push_back({Pending::MouseRelease, int(*button), p});
                break;
            case EMSCRIPTEN_EVENT_MOUSEMOVE: b->pending_.push_back({Pending::MouseMove, e->buttons & 3, p}); break;
            default: break;
        }
        if (button && (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP))
            b->held(*button) = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
        if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) frameInsideInput();
        return EM_TRUE;
    }
    // Whether the button went down on the canvas and is not up yet.
    bool& held(PointerFingers::Button button) {
        return button == PointerFingers::Button::Left ? mouseLeft_ : mouseRight_;
    }

public:
    // A finger's tap at a point of the canvas as this frame has it (the accessible mirror's press).
    void queueTap(Vec2 screen) {
        const CanvasSize now = measure();
        const double dpr = now.dpr > 0 ? now.dpr : 1;
        const CssPoint p{long(screen.x / dpr), long((double(now.h) - screen.y) / dpr), now};
        pending_.push_back({Pending::Down, PointerFingers::kMouseFinger, p});
        pending_.push_back({Pending::Up, PointerFingers::kMouseFinger, p});
    }

private:
    // Buttons held when the pointer left the page are let go, so no stroke hangs on.
    static EM_BOOL onMouseUpOutside(int, const EmscriptenMouseEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        if (const auto button = buttonOf(e->button); button && b->held(*button)) {
            b->pending_.push_back({Pending::MouseRelease, int(*button), b->lastMouse_});
            b->held(*button) = false;
        }
        return EM_FALSE;
    }

    static EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        const WheelUnit unit = e->deltaMode == DOM_DELTA_PIXEL  ? WheelUnit::Pixels
                               : e->deltaMode == DOM_DELTA_LINE ? WheelUnit::Lines
                                                                : WheelUnit::Pages;
        const CssPoint p{e->mouse.targetX, e->mouse.targetY, b->measure()};
        b->pending_.push_back({Pending::Wheel, 0, p, wheelNotches(e->deltaY, unit)});
        return EM_TRUE;
    }

    // A key the app takes is the page's no more (the browser does not act on it too).
    static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        const KeyAction action = keyAction(strokeOf(*e));
        if (action.key) b->pending_.push_back({Pending::KeyPress, int(*action.key)});
        return action.taken ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* self) {
        wakeMainLoop();
        static_cast<WebBackend*>(self)->pending_.push_back({Pending::Cancel});
        return EM_FALSE;
    }

    // A resized window (a turned phone) is measured at the next frame; make sure there is one.
    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
        wakeMainLoop();
        return EM_FALSE;
    }

    void installInput() {
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, onMouseUpOutside);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
        installCanvasInput();
    }

    // What listens on the canvas element itself (again on a new one).
    void installCanvasInput() {
        // The canvas can change size with no window resize (the page's layout, a split screen,
        // some browsers' address bars): its own size is watched too.
        cb_observe_canvas_size();
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
        emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, onMouse);
        emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, onMouse);
        emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, onWheel);
    }

    // --- size ------------------------------------------------------------------------------
    CanvasSize measure() const {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        double dpr = emscripten_get_device_pixel_ratio();
        if (dpr <= 0) dpr = 1;
        return {std::max(1, int(std::lround(cssW * dpr))), std::max(1, int(std::lround(cssH * dpr))), dpr};
    }
    void updateSize() {
        const auto [w, h, dpr] = measure();
        if (w == width_ && h == height_ && dpr == dpr_) return;
        width_ = w;
        height_ = h;
        dpr_ = dpr;
        emscripten_set_canvas_element_size(kCanvas, w, h);
        sizeChanged_ = true;
    }

    std::unique_ptr<WebRenderer> renderer_;  // WebGL2, or the 2D canvas
    bool drawnOnce_ = false;
    int width_ = 0, height_ = 0;
    double dpr_ = 0;
    bool sizeChanged_ = true;
    std::unique_ptr<AudioDevice> audio_;
    std::vector<Pending> pending_;
    PointerFingers pointer_;
    CssPoint lastMouse_;
    bool resizeWaiting_ = false;  // the canvas changed size while input of the old one was queued
    bool mouseLeft_ = false, mouseRight_ = false;
    Camera lastCamera_;
    std::vector<DrawCommand> lastCommands_;
};

// The loop sleeps (no animation frames asked for) while nothing moves and nothing counts, as a
// desktop window run does; input, the page's own events and a bounded timer wake it. While only
// gentle animations run (Engine::nextFrameRate below the full rate), it rests between their frames
// the same way, with a timer for the next one: the browser then has no animation frame to run and
// no picture to show in between. Input ends a rest at once.
constexpr double kIdleWakeMs = 1000;
constexpr double kFullRate = 60;
Engine* gLoopEngine = nullptr;
bool gSleeping = false;
bool gResting = false;  // waiting for the next frame of a gentle animation: the clock runs on
double gSleptAt = 0;
long gWakeTimer = 0;

void wakeFromTimer(void*) {
    gWakeTimer = 0;
    wakeMainLoop();
}

// The asset pictures the start left undecoded (Resources::setDeferredDecoding) are decoded one at
// a time while the loop rests or sleeps, right after a frame, so the next screen's pictures are
// mostly ready before it is shown and its first frame does not decode them. One a rest (a rest
// between gentle animation frames is longer than a picture's decode), one after another asleep.
long gPredecodeTimer = 0;
void predecode(void*) {
    gPredecodeTimer = 0;
    if (!(gSleeping || gResting)) return;
    if (Resources::decodeNextDeferred() && gSleeping) gPredecodeTimer = emscripten_set_timeout(predecode, 0, nullptr);
}
void schedulePredecode() {
    if (!gPredecodeTimer) gPredecodeTimer = emscripten_set_timeout(predecode, 0, nullptr);
}

void mainLoopFrame(void* arg) {
    Engine& engine = *static_cast<Engine*>(arg);
    // Hidden, the page pauses the engine itself (the browser sends no frames then), though a
    // last frame may still come while the page hides.
    if (engine.quitting() || engine.paused()) return;
    const double start = emscripten_get_now();
    engine.step();
    syncAccessMirror(engine);
    const double end = emscripten_get_now();
    notifyStep(end - start);
    if (engine.quitting()) return;
    // Input the frame left for the next (it came at another canvas size) keeps the loop going.
    if (gBackend && gBackend->inputWaiting()) return;
    if (engine.wantsNextFrame()) {
        const int fps = engine.nextFrameRate();
        if (fps <= 0 || fps >= kFullRate) return;
        // The animation frame after the timer comes half a display frame later on average.
        const double delay = 1000.0 / fps - (end - start) - 500.0 / kFullRate;
        if (delay < 1000.0 / kFullRate) return;
        gResting = true;
        emscripten_pause_main_loop();
        gWakeTimer = emscripten_set_timeout(wakeFromTimer, delay, nullptr);
        schedulePredecode();
        return;
    }
    gSleeping = true;
    gSleptAt = engine.time().clock().now();
    emscripten_pause_main_loop();
    gWakeTimer = emscripten_set_timeout(wakeFromTimer, kIdleWakeMs, nullptr);
    schedulePredecode();
}

void frameInsideInput() {
    if (gLoopEngine) mainLoopFrame(gLoopEngine);
}

}  // namespace

void wakeMainLoop() {
    if (!gLoopEngine || !(gSleeping || gResting)) return;
    if (gWakeTimer) emscripten_clear_timeout(gWakeTimer);
    gWakeTimer = 0;
    if (gSleeping) {
        // No timed behaviour ran meanwhile: the clock leaves the sleep out, so the next frame
        // measures as one ordinary frame.
        Clock& clock = gLoopEngine->time().clock();
        const double slept = clock.now() - gSleptAt, frame = 1.0 / kFullRate;
        if (slept > frame) clock.skip(slept - frame);
    }
    gSleeping = gResting = false;
    emscripten_resume_main_loop();
}

std::unique_ptr<Backend> createWebBackend() { return std::make_unique<WebBackend>(); }

void tapAt(Vec2 screen) {
    if (!gBackend) return;
    gBackend->queueTap(screen);
    wakeMainLoop();
    frameInsideInput();
}

void runMainLoop(Engine& engine) {
    watchVisibility(engine);
    gLoopEngine = &engine;
    emscripten_set_main_loop_arg(mainLoopFrame, &engine, 0, EM_FALSE);
}

}  // namespace cb::web

// The canvas's box changed size (cb_observe_canvas_size): the next frame measures it.
extern "C" EMSCRIPTEN_KEEPALIVE void cb_web_canvas_resized() { cb::web::wakeMainLoop(); }

extern "C" EMSCRIPTEN_KEEPALIVE int cb_web_redraw_differences() {
    return cb::web::gBackend ? cb::web::gBackend->redrawDifferences() : -1;
}

// The canvas pixels (x, y, w, h, up to `max` of them) that the last frame's texts may touch, for
// tests that compare the picture with the desktop's: the browser sets text with its own engine.
extern "C" EMSCRIPTEN_KEEPALIVE int cb_web_text_boxes(int* out, int max) {
    return cb::web::gBackend ? cb::web::gBackend->textBoxes(out, max) : 0;
}
