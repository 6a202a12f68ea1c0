#pragma once
// What a backend does for the engine: deliver input, draw a frame, read it back, play sound.
// The SDL backends (a window, or an offscreen software renderer) live in platform/sdl/; the
// headless backend below draws nothing and serves feature tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Math.h"

namespace cb {

class Camera;
class Input;
class Texture;
class Material;
class Text;
class SceneObject;

// One thing to draw, in world coordinates, in back-to-front order.
struct DrawCommand {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    const Texture* texture = nullptr;  // null: a flat colour
    Vec2 corners[4];                   // bottom-left, bottom-right, top-right, top-left
    Rect uv{0, 0, 1, 1};               // part of the texture, v = 0 at its bottom row
    Color color = Color::white();
    const Material* material = nullptr;
    const Text* text = nullptr;        // for Kind::Text
    const SceneObject* object = nullptr;
};

enum class BackendEvent { None, Quit, Pause, Resume };

class Backend {
public:
    virtual ~Backend() = default;
    // Moves pending platform events into `input`; returns what else happened (window closed...).
    virtual std::vector<BackendEvent> pollEvents(Input& input) = 0;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual void render(const Camera& camera, const std::vector<DrawCommand>& commands) = 0;
    // Writes the last rendered frame as a PNG file.
    virtual bool screenshot(const std::string& path, std::string* error) = 0;
    virtual AudioDevice& audio() = 0;
    // Size in pixels of a text set in a font file at a pixel size, wrapped at wrapWidth (0: none).
    virtual Vec2 measureText(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth);
    // Sleeps or waits for vertical sync until the next frame is due.
    virtual void waitForNextFrame(int targetFrameRate) {}
    virtual bool drawsPictures() const { return false; }
};

// No window, no pictures: for tests that step frames by hand.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width = 1920, int height = 1080) : width_(width), height_(height) {}
    std::vector<BackendEvent> pollEvents(Input&) override { return {}; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    void setScreenSize(int w, int h) { width_ = w; height_ = h; }
    void render(const Camera&, const std::vector<DrawCommand>& commands) override { lastFrame_ = commands; }
    bool screenshot(const std::string&, std::string* error) override {
        if (error) *error = "the headless backend draws no pictures";
        return false;
    }
    AudioDevice& audio() override { return audio_; }
    RecordingAudioDevice& recorder() { return audio_; }
    const std::vector<DrawCommand>& lastFrame() const { return lastFrame_; }

private:
    int width_, height_;
    RecordingAudioDevice audio_;
    std::vector<DrawCommand> lastFrame_;
};

}  // namespace cb
