#pragma once
// What a backend does for the engine: deliver input, draw a frame, read it back, play sound.
// The SDL backends (a window, or an offscreen software renderer) live in platform/sdl/; the
// headless backend below draws nothing and serves feature tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/DrawCommand.h"
#include "platform/Math.h"
#include "platform/Texture.h"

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
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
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
    virtual bool drawsPictures() const { return false; }
    // The next render draws every pixel from its commands alone: nothing the backend keeps of
    // earlier frames stands in for drawing (a full redraw, as a lost window picture needs it).
    virtual void forgetKeptPictures() {}
};

// Where a backend keeps its renderer's copy of a texture; nothing but backends reaches it.
class GpuSlot {
public:
    static std::unique_ptr<GpuTexture>& of(const Texture& t) { return t.gpu_; }
};

// No window, no pictures: for tests that step frames by hand.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width = 1920, int height = 1080) : width_(width), height_(height) {}
    std::vector<BackendEvent> pollEvents(Input&) override { return {}; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    void setScreenSize(int w, int h) { width_ = w; height_ = h; }
    // Makes the engine hand over every changed frame, as a window does (tests count them).
    void setDrawsPictures(bool on) { drawsPictures_ = on; }
    bool drawsPictures() const override { return drawsPictures_; }
    void render(const Camera&, const std::vector<DrawCommand>& commands, const Damage& damage) override {
        lastFrame_ = commands;
        lastDamage_ = damage;
        ++renderCount_;
    }
    bool screenshot(const std::string&, std::string* error) override {
        if (error) *error = "the headless backend draws no pictures";
        return false;
    }
    AudioDevice& audio() override { return audio_; }
    RecordingAudioDevice& recorder() { return audio_; }
    const std::vector<DrawCommand>& lastFrame() const { return lastFrame_; }
    const Damage& lastDamage() const { return lastDamage_; }
    // How many frames were handed over to draw.
    int renderCount() const { return renderCount_; }

private:
    int width_, height_;
    RecordingAudioDevice audio_;
    std::vector<DrawCommand> lastFrame_;
    Damage lastDamage_;
    int renderCount_ = 0;
    bool drawsPictures_ = false;
};

}  // namespace cb
