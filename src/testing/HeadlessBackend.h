#pragma once
// The backend without a window: it draws nothing and keeps what it was handed, for tests that
// step frames by hand.
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace cb {

// No window, no pictures: for tests that step frames by hand.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width = 1920, int height = 1080) : width_(width), height_(height) {}
    std::vector<BackendEvent> pollEvents(Input&) override { return {}; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    void setScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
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
