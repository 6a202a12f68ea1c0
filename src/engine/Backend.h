#pragma once
// What a backend does for the engine: deliver input, draw a frame, read it back, play sound.
// The SDL backends (a window, or an offscreen software renderer) live in platform/sdl/; the
// headless backend (testing/HeadlessBackend.h) draws nothing and serves feature tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "render/DrawCommand.h"
#include "base/Math.h"
#include "render/Texture.h"

namespace cb {

class Camera;
class Input;

// Repaint: the window lost its picture (uncovered, resized); the next frame draws all of it.
enum class BackendEvent { None, Quit, Pause, Resume, Repaint };

class Backend {
public:
    virtual ~Backend() = default;
    // Moves pending platform events into `input`; returns what else happened (window closed...).
    virtual std::vector<BackendEvent> pollEvents(Input& input) = 0;
    [[nodiscard]] virtual int screenWidth() const = 0;
    [[nodiscard]] virtual int screenHeight() const = 0;
    // Draws a frame: `commands` is the whole picture, `damage` the part of the window to repaint
    // (the rest keeps what the last frame drew). The engine calls this only when something changed.
    virtual void render(const Camera& camera, const std::vector<DrawCommand>& commands, const Damage& damage) = 0;
    // Writes the last rendered frame as a PNG file.
    virtual bool screenshot(const std::string& path, std::string* error) = 0;
    virtual AudioDevice& audio() = 0;
    // Size in pixels of a text set in a font file at a pixel size, wrapped at wrapWidth (0: none),
    // its lines aligned left, centred or right (column 0, 1, 2): the size of the picture a Text
    // draw command of the same text shows.
    virtual Vec2 measureText(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth,
                             int column = 0);
    // Sleeps or waits for vertical sync until the next frame is due.
    virtual void waitForNextFrame(int targetFrameRate) {}
    // Sleeps until input arrives (or the window must be repainted), at most `timeoutSeconds`
    // (< 0: no limit). A real-window run calls it when a frame changed nothing on screen and no
    // component asked for another frame.
    virtual void waitForInput(double timeoutSeconds) {}
    // Whether the engine hands over every frame that changed (a window), or draws only on request
    // (offscreen pictures, tests).
    [[nodiscard]] virtual bool drawsPictures() const { return false; }
    // The next render draws every pixel from its commands alone: nothing the backend keeps of
    // earlier frames stands in for drawing (a full redraw, as a lost window picture needs it).
    virtual void forgetKeptPictures() {}
};

// Where a backend keeps its renderer's copy of a texture; nothing but backends reaches it.
class GpuSlot {
public:
    static std::unique_ptr<GpuTexture>& of(const Texture& t) { return t.gpu_; }
};

}  // namespace cb
