#include "platform/web/WebBackend.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "render/Camera.h"
#include "engine/DesktopGestures.h"
#include "engine/Engine.h"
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
#include "platform/web/WebAccess.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebCanvas2d.h"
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
constexpr int kMouseFinger = 0;

// Runs a frame now, inside the page's event handler. A lifted finger or mouse button is where a
// button's click happens, and some of what a click does (the file picker) a browser allows only
// while the tap's own event runs; at the next animation frame Safari no longer counts it as the
// person's doing.
void frameInsideInput();

// --- GL helpers ----------------------------------------------------------------------------

const char* kVertexShader = R"(#version 300 es
in vec2 aPos;
in vec2 aUv;
in vec4 aColor;
in float aSilhouette;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vSilhouette;
void main() {
    vUv = aUv;
    vColor = aColor;
    vSilhouette = aSilhouette;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A silhouette is the texture's alpha in the vertex colour: the outline drawn around an image.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
in float vSilhouette;
out vec4 outColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (vSilhouette > 0.5) t = vec4(1.0, 1.0, 1.0, t.a);
    outColor = t * vColor;
}
)";

GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}

// Which GL context the backend draws with: a new one after the browser lost and restored it,
// none once the backend is gone. A texture's GL copy belongs to the context it was made in.
using ContextToken = std::shared_ptr<uint32_t>;

class WebGpuTexture : public GpuTexture {
public:
    WebGpuTexture(GLuint id, int w, int h, ContextToken token)
        : id(id), w(w), h(h), context(*token), token_(std::move(token)) {}
    ~WebGpuTexture() override {
        if (id && current()) glDeleteTextures(1, &id);
    }
    bool current() const { return *token_ == context; }
    GLuint id;
    int w, h;
    uint32_t context;
    uint64_t version = 0;

private:
    ContextToken token_;
};

GLuint newTexture(int w, int h, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return id;
}

struct TextEntry {
    GLuint tex = 0;
    int w = 0, h = 0;
    void free() {
        if (tex) glDeleteTextures(1, &tex);
        tex = 0;
    }
};

struct Vertex {
    float x, y, u, v, r, g, b, a, silhouette;
};

// --- the backend ---------------------------------------------------------------------------

class WebBackend;
WebBackend* gBackend = nullptr;  // the one the page draws with

class WebBackend : public Backend {
public:
    WebBackend() {
        gBackend = this;
        const int choice = cb_page_renderer();
        if (choice != 1 && startGl()) {
            cb_page_renderer_now(0, "");
        } else if (choice == 2) {
            throw std::runtime_error("this browser gives no WebGL2 context");
        } else {
            canvas2d_ = Canvas2d::create();
            if (!canvas2d_) throw std::runtime_error("this browser gives the canvas neither a WebGL2 nor a 2D context");
            cb_page_renderer_now(1, choice == 1 ? "" : "no WebGL2 context");
        }
        updateSize();
        audio_ = createWebAudioDevice();
        installInput();
    }

    // A WebGL2 context on the canvas; false when the browser gives none.
    bool startGl() {
        EmscriptenWebGLContextAttributes attr;
        emscripten_webgl_init_context_attributes(&attr);
        attr.majorVersion = 2;
        attr.minorVersion = 0;
        attr.alpha = EM_FALSE;
        attr.depth = EM_FALSE;
        attr.stencil = EM_FALSE;
        attr.antialias = EM_FALSE;
        attr.premultipliedAlpha = EM_FALSE;
        attr.preserveDrawingBuffer = EM_TRUE;  // a frame repaints only its damage
        attr.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
        context_ = emscripten_webgl_create_context(kCanvas, &attr);
        if (context_ <= 0) return false;
        emscripten_webgl_make_context_current(context_);
        setUpGl();
        emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, onContextLost);
        emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_TRUE, onContextRestored);
        return true;
    }

    // A phone may take the GL context away (memory pressure, a long time in the background).
    // Nothing is drawn until the browser gives it back; then every GL object is made anew and
    // the whole picture is drawn again. A context not back within kRestoreWaitMs (a browser that
    // has blocked WebGL after its GPU process failed restores none) gives way to the 2D canvas:
    // the pictures are all in memory, so nothing of the colouring is lost.
    static constexpr double kRestoreWaitMs = 3000;
    static EM_BOOL onContextLost(int, const void*, void* self) {
        auto* b = static_cast<WebBackend*>(self);
        b->lost_ = true;
        if (!b->restoreTimer_) b->restoreTimer_ = emscripten_set_timeout(onRestoreOverdue, kRestoreWaitMs, b);
        return EM_TRUE;  // asks the browser to restore it
    }
    static void onRestoreOverdue(void* self) {
        auto* b = static_cast<WebBackend*>(self);
        b->restoreTimer_ = 0;
        if (b->lost_) b->switchTo2d();
    }
    static EM_BOOL onContextRestored(int, const void*, void* self) {
        auto* b = static_cast<WebBackend*>(self);
        if (b->restoreTimer_) emscripten_clear_timeout(b->restoreTimer_);
        b->restoreTimer_ = 0;
        if (!b->lost_) return EM_TRUE;
        ++*b->context_token_;  // every texture's GL copy is made again on its next use
        b->texts_.forget();
        b->setUpGl();
        b->lost_ = false;
        b->sizeChanged_ = true;  // the next frame draws everything
        b->drawnOnce_ = false;
        wakeMainLoop();
        return EM_TRUE;
    }

    // From WebGL2 to the 2D canvas on a canvas element of its own; the next frame draws it all.
    void switchTo2d() {
        stopGl();
        cb_replace_canvas();
        canvas2d_ = Canvas2d::create();
        if (!canvas2d_) {
            Log::error("the canvas gives no 2D context either: nothing can be drawn");
            return;
        }
        installCanvasInput();
        width_ = height_ = 0;  // the new canvas is sized at the next frame
        sizeChanged_ = true;
        drawnOnce_ = false;
        lost_ = false;
        cb_page_renderer_now(1, "WebGL2 lost and not restored");
        Log::info("WebGL2 was lost and not restored: drawing through the 2D canvas");
        wakeMainLoop();
    }

    void stopGl() {
        if (context_ <= 0) return;
        texts_.clear();
        *context_token_ = 0;  // textures that outlive the context leave their GL copy alone
        if (white_ && !lost_) glDeleteTextures(1, &white_);
        white_ = 0;
        emscripten_webgl_destroy_context(context_);
        context_ = 0;
    }

    ~WebBackend() override {
        if (gBackend == this) gBackend = nullptr;
        if (restoreTimer_) emscripten_clear_timeout(restoreTimer_);
        stopGl();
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
                case Pending::Hover: input.hover(pos); break;
                case Pending::RightDown: gestures_.rightDown(input, pos); break;
                case Pending::RightMove: gestures_.rightMove(input, pos); break;
                case Pending::RightUp: gestures_.rightUp(input, pos); break;
                case Pending::Wheel:
                    input.scroll(p.amount);
                    gestures_.wheel(input, p.amount, pos, width_, height_);
                    break;
                case Pending::Back: input.keyDown(Key::Back); break;
                case Pending::Undo: input.keyDown(Key::Undo); break;
                case Pending::Redo: input.keyDown(Key::Redo); break;
                case Pending::Cancel: input.cancelAll(); break;
                case Pending::KeyPress: input.keyDown(static_cast<Key>(p.finger)); break;
            }
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(take));
        if (!hold)
            for (int n = takeBackPresses(); n > 0; --n) input.keyDown(Key::Back);
        gestures_.endOfFrame(input);
        return out;
    }

    void render(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage) override {
        if (canvas2d_) {
            lastCamera_ = camera;
            lastCommands_ = commands;
            canvas2d_->paint(camera, commands, drawnOnce_ ? damage : Damage::whole(), width_, height_);
            drawnOnce_ = true;
            canvas2d_->trimTexts();
            notifyFrameDrawn();
            return;
        }
        if (lost_) return;  // drawn whole once the context is back
        // The engine hands over only frames that changed; a frame it leaves out keeps the last
        // picture on the screen (a WebGL canvas that is not drawn to is not presented again,
        // which is what saves a phone's battery). A changed frame repaints only its damage: the
        // canvas keeps its picture between frames, and the damaged rectangles are drawn again
        // under a scissor, each with the commands that reach it. Texels do not depend on the
        // scissor, so a partial frame is pixel-equal to a whole one.
        lastCamera_ = camera;
        lastCommands_ = commands;
        const bool whole = damage.full || !drawnOnce_ || commands.empty();
        if (whole) {
            draw(camera, commands, nullptr);
            damagedPixels_ += uint64_t(width_) * height_;
        } else {
            for (const IntRect& whole : damage.rects) {
                // Only what the changed boxes reach inside the rectangle: every fragment costs.
                const IntRect r = damage.tight(whole);
                if (r.empty()) continue;
                // Damage is y down from the top; GL's scissor is y up from the bottom.
                const IntRect gl{r.x, height_ - r.y - r.h, r.w, r.h};
                draw(camera, commands, &gl);
                damagedPixels_ += uint64_t(r.w) * r.h;
            }
        }
        drawnOnce_ = true;
        texts_.endFrame();
        notifyFrameDrawn();
    }

    bool screenshot(const std::string& path, std::string* error) override {
        const std::vector<uint8_t> flipped = wholePicture();
        const size_t row = size_t(width_) * 4;
        auto bytes = png::encode(flipped.data(), width_, height_, int(row));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            if (error) *error = "cannot write " + path;
            return false;
        }
        return true;
    }

    void forgetKeptPictures() override {
        if (canvas2d_) canvas2d_->forgetKeptPictures();
    }

    // The last frame drawn whole from its commands alone, RGBA, top row first.
    std::vector<uint8_t> wholePicture() {
        if (canvas2d_) {
            canvas2d_->forgetKeptPictures();
            canvas2d_->paint(lastCamera_, lastCommands_, Damage::whole(), width_, height_);
            return canvas2d_->read();
        }
        draw(lastCamera_, lastCommands_, nullptr);
        std::vector<uint8_t> px(size_t(width_) * height_ * 4);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // GL reads the bottom row first; the file wants the top row first.
        std::vector<uint8_t> flipped(px.size());
        const size_t row = size_t(width_) * 4;
        for (int y = 0; y < height_; ++y)
            std::memcpy(&flipped[size_t(height_ - 1 - y) * row], &px[size_t(y) * row], row);
        return flipped;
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
        if (!drawnOnce_) return -1;
        if (canvas2d_) {
            // What the canvas shows against what a whole redraw puts there.
            const std::vector<uint8_t> kept = canvas2d_->read(), whole = wholePicture();
            int differ = 0;
            for (size_t i = 0; i + 3 < kept.size() && i + 3 < whole.size(); i += 4)
                differ += std::memcmp(&kept[i], &whole[i], 4) != 0;
            return differ;
        }
        if (lost_) return -1;
        const size_t n = size_t(width_) * height_;
        std::vector<uint32_t> kept(n), whole(n);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, kept.data());
        draw(lastCamera_, lastCommands_, nullptr);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, whole.data());
        int differ = 0;
        for (size_t i = 0; i < n; ++i) differ += kept[i] != whole[i];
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
        enum Kind {
            Down,
            Move,
            Up,
            Hover,
            RightDown,
            RightMove,
            RightUp,
            Wheel,
            Back,
            Undo,
            Redo,
            Cancel,
            KeyPress
        } kind;
        int finger = 0;
        CssPoint css;  // from the canvas's top-left corner
        float amount = 0;
    };

    // The page gives whole CSS pixels; a press stands for the centre of the one it is on. Turned
    // into the canvas's pixels when the frame takes it, with the size the frame has measured.
    Vec2 toScreen(CssPoint p) const {
        return {pixelCentre(int(p.x), float(dpr_)), float(height_) - pixelCentre(int(p.y), float(dpr_))};
    }

    int fingerFor(long identifier) {
        auto it = fingers_.find(identifier);
        if (it != fingers_.end()) return it->second;
        // Ids 1, 2, 3... are reused once their finger lifts, so a long session stays small.
        int id = 1;
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, v] : fingers_)
                if (v == id) taken = true;
            if (!taken) break;
        }
        fingers_[identifier] = id;
        return id;
    }

    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            const CssPoint p{t.targetX, t.targetY, b->measure()};
            const int f = b->fingerFor(t.identifier);
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART: b->pending_.push_back({Pending::Down, f, p}); break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE: b->pending_.push_back({Pending::Move, f, p}); break;
                default:  // end and cancel both lift the finger where it was
                    b->pending_.push_back({Pending::Up, f, p});
                    b->fingers_.erase(t.identifier);
                    break;
            }
        }
        if (type == EMSCRIPTEN_EVENT_TOUCHEND) frameInsideInput();
        return EM_TRUE;  // the page neither scrolls, zooms nor makes mouse events of it
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        // A pointer that only hovers changes nothing on screen: it is taken at the next frame,
        // and a resting or sleeping loop stays so.
        if (type != EMSCRIPTEN_EVENT_MOUSEMOVE || (e->buttons & 3) != 0) wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        const CssPoint p{e->targetX, e->targetY, b->measure()};
        b->lastMouse_ = p;
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                if (e->button == 0) b->pending_.push_back({Pending::Down, kMouseFinger, p});
                if (e->button == 2) b->pending_.push_back({Pending::RightDown, 0, p});
                break;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (e->button == 0 && b->mouseLeft_) b->pending_.push_back({Pending::Up, kMouseFinger, p});
                if (e->button == 2 && b->mouseRight_) b->pending_.push_back({Pending::RightUp, 0, p});
                break;
            case EMSCRIPTEN_EVENT_MOUSEMOVE:
                if (e->buttons & 1)
                    b->pending_.push_back({Pending::Move, kMouseFinger, p});
                else
                    b->pending_.push_back({Pending::Hover, 0, p});
                if (e->buttons & 2) b->pending_.push_back({Pending::RightMove, 0, p});
                break;
            default: break;
        }
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            if (e->button == 0) b->mouseLeft_ = true;
            if (e->button == 2) b->mouseRight_ = true;
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            if (e->button == 0) b->mouseLeft_ = false;
            if (e->button == 2) b->mouseRight_ = false;
        }
        if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) frameInsideInput();
        return EM_TRUE;
    }

public:
    // A finger's tap at a point of the canvas as this frame has it (the accessible mirror's press).
    void queueTap(Vec2 screen) {
        const CanvasSize now = measure();
        const double dpr = now.dpr > 0 ? now.dpr : 1;
        const CssPoint p{long(screen.x / dpr), long((double(now.h) - screen.y) / dpr), now};
        pending_.push_back({Pending::Down, kMouseFinger, p});
        pending_.push_back({Pending::Up, kMouseFinger, p});
    }

private:
    // Buttons held when the pointer left the page are let go, so no stroke hangs on.
    static EM_BOOL onMouseUpOutside(int, const EmscriptenMouseEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        if (e->button == 0 && b->mouseLeft_) {
            b->pending_.push_back({Pending::Up, kMouseFinger, b->lastMouse_});
            b->mouseLeft_ = false;
        }
        if (e->button == 2 && b->mouseRight_) {
            b->pending_.push_back({Pending::RightUp, 0, b->lastMouse_});
            b->mouseRight_ = false;
        }
        return EM_FALSE;
    }

    static EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        // One notch of a wheel is 100 pixels (or 3 lines) down in a browser: one step out.
        double notches = e->deltaMode == DOM_DELTA_PIXEL  ? e->deltaY / 100.0
                         : e->deltaMode == DOM_DELTA_LINE ? e->deltaY / 3.0
                                                          : e->deltaY;
        const CssPoint p{e->mouse.targetX, e->mouse.targetY, b->measure()};
        b->pending_.push_back({Pending::Wheel, 0, p, float(-notches)});
        return EM_TRUE;
    }

    static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* self) {
        wakeMainLoop();
        auto* b = static_cast<WebBackend*>(self);
        if (std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "GoBack") == 0 ||
            std::strcmp(e->key, "BrowserBack") == 0) {
            if (!e->repeat) b->pending_.push_back({Pending::Back});
            return EM_TRUE;
        }
        // Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo (Cmd in place of Ctrl on a Mac). Repeats
        // count, so holding the keys walks through the history.
        if ((e->ctrlKey || e->metaKey) && !e->altKey) {
            if (std::strcmp(e->code, "KeyZ") == 0) {
                b->pending_.push_back({e->shiftKey ? Pending::Redo : Pending::Undo});
                return EM_TRUE;
            }
            if (std::strcmp(e->code, "KeyY") == 0) {
                b->pending_.push_back({Pending::Redo});
                return EM_TRUE;
            }
        }
        // The keyboard's way through a screen: Tab and Shift+Tab, Return and Space, the arrows.
        if (!e->ctrlKey && !e->metaKey && !e->altKey) {
            if (const auto k = focusKey(e)) {
                b->pending_.push_back({Pending::KeyPress, int(*k)});
                return EM_TRUE;
            }
        }
        return EM_FALSE;
    }

    static std::optional<Key> focusKey(const EmscriptenKeyboardEvent* e) {
        auto is = [e](const char* name) { return std::strcmp(e->key, name) == 0; };
        if (is("Tab")) return e->shiftKey ? Key::Previous : Key::Next;
        if (is("Enter") || is(" ") || std::strcmp(e->code, "Space") == 0)
            return e->repeat ? std::nullopt : std::optional<Key>(Key::Press);
        if (is("ArrowLeft")) return Key::Left;
        if (is("ArrowRight")) return Key::Right;
        if (is("ArrowUp")) return Key::Up;
        if (is("ArrowDown")) return Key::Down;
        return std::nullopt;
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

    // --- drawing ---------------------------------------------------------------------------
    void setUpGl() {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glBindAttribLocation(program_, 0, "aPos");
        glBindAttribLocation(program_, 1, "aUv");
        glBindAttribLocation(program_, 2, "aColor");
        glBindAttribLocation(program_, 3, "aSilhouette");
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) throw std::runtime_error("shader program does not link");
        glDeleteShader(vs);
        glDeleteShader(fs);
        glUseProgram(program_);
        uScreen_ = glGetUniformLocation(program_, "uScreen");
        glUniform1i(glGetUniformLocation(program_, "uTex"), 0);

        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, silhouette)));

        const uint8_t white[4] = {255, 255, 255, 255};
        white_ = newTexture(1, 1, white);
        glEnable(GL_BLEND);
        // Straight alpha in, and the canvas keeps an opaque picture (it has no alpha channel).
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    // The GL copy of a texture, created on first use; later only the rectangle the app marked as
    // changed travels.
    GLuint gpuFor(const Texture& t) {
        if (t.width() <= 0 || t.height() <= 0) return 0;
        std::unique_ptr<GpuTexture>& slot = GpuSlot::of(t);
        auto* g = dynamic_cast<WebGpuTexture*>(slot.get());
        if (g && (g->w != t.width() || g->h != t.height() || !g->current())) {
            slot.reset();
            g = nullptr;
        }
        auto& tex = const_cast<Texture&>(t);
        if (!g) {
            flush();
            auto ng = std::make_unique<WebGpuTexture>(newTexture(t.width(), t.height(), t.data()), t.width(),
                                                      t.height(), context_token_);
            ng->version = t.version();
            GLuint id = ng->id;
            boundTexture_ = id;  // newTexture left it bound
            slot = std::move(ng);
            tex.takePendingRect();
            uploadedPixels_ += uint64_t(t.width()) * t.height();
            return id;
        }
        if (g->version != t.version()) {
            IntRect r = tex.takePendingRect();
            if (!r.empty()) {
                flush();
                glBindTexture(GL_TEXTURE_2D, g->id);
                boundTexture_ = g->id;
                glPixelStorei(GL_UNPACK_ROW_LENGTH, t.width());
                glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE,
                                t.data() + size_t(r.y) * t.width() + r.x);
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                uploadedPixels_ += uint64_t(r.w) * r.h;
            }
            g->version = t.version();
        }
        return g->id;
    }

    Vec2 toPixels(const Camera& cam, Vec2 world) const {
        Vec3 s = cam.worldToScreen({world.x, world.y, 0});
        return {s.x, s.y};
    }

    void quad(GLuint tex, const Vec2 p[4], const Rect& uv, const Color& c, bool silhouette) {
        if (tex != batchTexture_) {
            flush();
            batchTexture_ = tex;
        }
        const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
        const float s = silhouette ? 1.0f : 0.0f;
        Vec2 q[4] = {p[0], p[1], p[2], p[3]};
        // An unturned rectangle is snapped to the pixel grid input uses, so a pixel shows the
        // texel a press on it reaches.
        if (q[0].x == q[3].x && q[1].x == q[2].x && q[0].y == q[1].y && q[2].y == q[3].y) {
            q[0].x = q[3].x = snapToPixelEdge(q[0].x);
            q[1].x = q[2].x = snapToPixelEdge(q[1].x);
            q[0].y = q[1].y = snapToPixelEdge(q[0].y);
            q[2].y = q[3].y = snapToPixelEdge(q[2].y);
        }
        const Vertex v[4] = {{q[0].x, q[0].y, u0, v0, c.r, c.g, c.b, c.a, s},
                             {q[1].x, q[1].y, u1, v0, c.r, c.g, c.b, c.a, s},
                             {q[2].x, q[2].y, u1, v1, c.r, c.g, c.b, c.a, s},
                             {q[3].x, q[3].y, u0, v1, c.r, c.g, c.b, c.a, s}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) batch_.push_back(v[i]);
    }

    void flush() {
        if (batch_.empty()) return;
        if (boundTexture_ != batchTexture_) {
            glBindTexture(GL_TEXTURE_2D, batchTexture_);
            boundTexture_ = batchTexture_;
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(Vertex)), batch_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
        ++drawCalls_;
        batch_.clear();
    }

    // Draws the commands that reach `clip` (GL pixels, y up; null: the whole canvas) under a
    // scissor on it, over black.
    void draw(const Camera& cam, const std::vector<DrawCommand>& commands, const IntRect* clip) {
        glViewport(0, 0, width_, height_);
        const IntRect all{0, 0, width_, height_};
        const IntRect area = clip ? clip->intersected(all) : all;
        if (area.empty()) return;
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x, area.y, area.w, area.h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Rect pr = cam.pixelRect();
        const IntRect view{int(std::lround(pr.x)), int(std::lround(pr.y)), int(std::lround(pr.w)),
                           int(std::lround(pr.h))};
        const IntRect scissor = view.intersected(area);
        if (scissor.empty()) return;
        glScissor(scissor.x, scissor.y, scissor.w, scissor.h);
        // The same rectangle y down, as the commands' bounds are.
        const IntRect reach{scissor.x, height_ - scissor.y - scissor.h, scissor.w, scissor.h};
        glUseProgram(program_);
        glUniform2f(uScreen_, float(width_), float(height_));
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        boundTexture_ = 0;
        batchTexture_ = 0;
        drawCalls_ = 0;
        for (const DrawCommand& c : commands) {
            // An invisible command (a steady hit area) leaves every pixel as it is, outline and all.
            if (c.color.a <= 0) continue;
            if (clip && pixelBounds(cam, c).intersected(reach).empty()) continue;
            if (c.kind == DrawCommand::Kind::Text) {
                drawText(cam, c);
                continue;
            }
            GLuint tex = c.texture ? gpuFor(*c.texture) : white_;
            if (!tex) continue;
            Vec2 p[4];
            for (int i = 0; i < 4; ++i) p[i] = toPixels(cam, c.corners[i]);
            // Eight copies of the silhouette around the image, screen pixels apart (GL's y runs up).
            forEachOutlineCopy(c, p, true,
                               [&](const Vec2* q, const Color& outline) { quad(tex, q, c.uv, outline, true); });
            quad(tex, p, c.uv, c.color, false);
        }
        flush();
        glDisable(GL_SCISSOR_TEST);
    }

    // The engine laid the text out: the command's corners are the box of the set text.
    void drawText(const Camera& cam, const DrawCommand& c) {
        TextEntry* e = textTexture(textKeyOf(c));
        if (!e) return;
        Vec2 p[4];
        for (int i = 0; i < 4; ++i) p[i] = toPixels(cam, c.corners[i]);
        // The text's pixels have their top row first: flip v.
        quad(e->tex, p, {0, 1, 1, -1}, c.color, false);
    }

    TextEntry* textTexture(const TextKey& key) {
        return texts_.get(key, [this](const TextKey& k) -> std::optional<TextEntry> {
            TextPixels img = renderText(k.font, k.px, k.text, k.wrap, k.align);
            if (img.width <= 0 || img.height <= 0) return std::nullopt;
            flush();
            GLuint tex = newTexture(img.width, img.height, img.rgba.data());
            boundTexture_ = tex;
            return TextEntry{tex, img.width, img.height};
        });
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    GLint uScreen_ = -1;
    GLuint boundTexture_ = 0, batchTexture_ = 0;
    std::vector<Vertex> batch_;
    int drawCalls_ = 0;
    uint64_t uploadedPixels_ = 0;
    uint64_t damagedPixels_ = 0;
    ContextToken context_token_ = std::make_shared<uint32_t>(1);
    bool lost_ = false;
    long restoreTimer_ = 0;               // waits for a lost context to come back
    std::unique_ptr<Canvas2d> canvas2d_;  // set: the 2D canvas draws, not WebGL2
    bool drawnOnce_ = false;

    int width_ = 0, height_ = 0;
    double dpr_ = 0;
    bool sizeChanged_ = true;
    std::unique_ptr<AudioDevice> audio_;
    TextCache<TextEntry> texts_;
    std::unordered_map<long, int> fingers_;
    std::vector<Pending> pending_;
    DesktopGestures gestures_;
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
