#include "platform/web/WebGlRenderer.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/Backend.h"
#include "render/Camera.h"
#include "render/PixelGrid.h"
#include "render/TextCache.h"
#include "render/Texture.h"
#include "ui/Text.h"
#include "platform/web/WebText.h"

namespace cb::web {
namespace {

constexpr const char* kCanvas = "#canvas";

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

class WebGlRenderer final : public WebRenderer {
public:
    explicit WebGlRenderer(GlContextHooks hooks) : hooks_(std::move(hooks)) {}
    WebGlRenderer(const WebGlRenderer&) = delete;
    WebGlRenderer& operator=(const WebGlRenderer&) = delete;

    ~WebGlRenderer() override {
        if (restoreTimer_) emscripten_clear_timeout(restoreTimer_);
        stopGl();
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
    // has blocked WebGL after its GPU process failed restores none) gives way to the 2D canvas (the
    // window half, GlContextHooks::givenUp): the pictures are all in memory, so nothing of the colouring is lost.
    static constexpr double kRestoreWaitMs = 3000;
    static EM_BOOL onContextLost(int, const void*, void* self) {
        auto* b = static_cast<WebGlRenderer*>(self);
        b->lost_ = true;
        if (!b->restoreTimer_) b->restoreTimer_ = emscripten_set_timeout(onRestoreOverdue, kRestoreWaitMs, b);
        return EM_TRUE;  // asks the browser to restore it
    }
    static void onRestoreOverdue(void* self) {
        auto* b = static_cast<WebGlRenderer*>(self);
        b->restoreTimer_ = 0;
        if (!b->lost_) return;
        // The hooks may let this renderer go: they run from a copy, and nothing of it is touched after.
        const std::function<void()> givenUp = b->hooks_.givenUp;
        if (givenUp) givenUp();
    }
    static EM_BOOL onContextRestored(int, const void*, void* self) {
        auto* b = static_cast<WebGlRenderer*>(self);
        if (b->restoreTimer_) emscripten_clear_timeout(b->restoreTimer_);
        b->restoreTimer_ = 0;
        if (!b->lost_) return EM_TRUE;
        ++*b->context_token_;  // every texture's GL copy is made again on its next use
        b->texts_.forget();
        b->setUpGl();
        b->lost_ = false;
        if (b->hooks_.restored) b->hooks_.restored();  // the next frame draws everything
        return EM_TRUE;
    }

    // The engine hands over only frames that changed; a frame it leaves out keeps the last
    // picture on the screen (a WebGL canvas that is not drawn to is not presented again, which is
    // what saves a phone's battery). A changed frame repaints only its damage: the canvas keeps
    // its picture between frames, and the damaged rectangles are drawn again under a scissor, each
    // with the commands that reach it. Texels do not depend on the scissor, so a partial frame is
    // pixel-equal to a whole one.
    void paint(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage, int width,
               int height) override {
        width_ = width;
        height_ = height;
        if (damage.full || commands.empty()) {
            draw(camera, commands, nullptr);
            return;
        }
        for (const IntRect& whole : damage.rects) {
            // Only what the changed boxes reach inside the rectangle: every fragment costs.
            const IntRect r = damage.tight(whole);
            if (r.empty()) continue;
            // Damage is y down from the top; GL's scissor is y up from the bottom.
            const IntRect gl{r.x, height_ - r.y - r.h, r.w, r.h};
            draw(camera, commands, &gl);
        }
    }

    [[nodiscard]] std::vector<uint8_t> read() const override {
        std::vector<uint8_t> px(size_t(width_) * height_ * 4);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // GL reads the bottom row first; the page's picture has the top row first.
        std::vector<uint8_t> flipped(px.size());
        const size_t row = size_t(width_) * 4;
        for (int y = 0; y < height_; ++y)
            std::memcpy(&flipped[size_t(height_ - 1 - y) * row], &px[size_t(y) * row], row);
        return flipped;
    }

    void endFrame() override { texts_.endFrame(); }
    [[nodiscard]] bool drawing() const override { return !lost_; }

private:
    void stopGl() {
        if (context_ <= 0) return;
        texts_.clear();
        *context_token_ = 0;  // textures that outlive the context leave their GL copy alone
        if (white_ && !lost_) glDeleteTextures(1, &white_);
        white_ = 0;
        emscripten_webgl_destroy_context(context_);
        context_ = 0;
    }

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

    GlContextHooks hooks_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0;
    GLint uScreen_ = -1;
    GLuint boundTexture_ = 0, batchTexture_ = 0;
    std::vector<Vertex> batch_;
    ContextToken context_token_ = std::make_shared<uint32_t>(1);
    bool lost_ = false;
    long restoreTimer_ = 0;  // waits for a lost context to come back
    int width_ = 0, height_ = 0;
    TextCache<TextEntry> texts_;
};

}  // namespace

std::unique_ptr<WebRenderer> createWebGlRenderer(GlContextHooks hooks) {
    auto r = std::make_unique<WebGlRenderer>(std::move(hooks));
    if (!r->startGl()) return nullptr;
    return r;
}

}  // namespace cb::web
