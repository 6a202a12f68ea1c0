// A texture painted on the CPU and uploaded by rectangle: a paint brush walks over a canvas,
// each frame writes one small square of pixels and uploads only that rectangle, as the colouring
// paper does for a stroke.
//
// What it shows: Texture's CPU pixels (row 0 at the bottom), upload(IntRect) marking just the
// changed rectangle for the renderer, uploadCount(), and a RawImage showing a texture.
#include <cmath>
#include <cstdio>

#include "ExampleMain.h"
#include "render/Camera.h"
#include "ui/RawImage.h"
#include "ui/Text.h"
#include "render/Texture.h"
#include "base/AppState.h"

namespace {

constexpr int kW = 640, kH = 360;

// Paints a 24 x 24 square a frame along a looping path and uploads just that square.
class Brush : public cb::Component {
public:
    Brush(cb::TexturePtr canvas, cb::Text& readout) : canvas_(std::move(canvas)), readout_(readout) {}
    void update() override {
        const float t = float(frame_++) * 0.05f;
        const int cx = int(kW / 2 + std::cos(t) * 250), cy = int(kH / 2 + std::sin(2 * t) * 120);
        const cb::IntRect r{cx - 12, cy - 12, 24, 24};
        const cb::Rgba8 colour{uint8_t(128 + 127 * std::sin(t)), uint8_t(128 + 127 * std::sin(t + 2.1f)),
                               uint8_t(128 + 127 * std::sin(t + 4.2f)), 255};
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (x >= 0 && y >= 0 && x < kW && y < kH) canvas_->setPixel32(x, y, colour);
        canvas_->upload(r);  // the renderer copies only this rectangle at the next draw
        char text[96];
        std::snprintf(text, sizeof text, "%d uploads of 24 x 24 pixels into a %d x %d texture",
                      canvas_->uploadCount() - 1, kW, kH);  // the first upload was the whole picture
        readout_.setText(text);
    }

private:
    cb::TexturePtr canvas_;
    cb::Text& readout_;
    int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    example::Example ex{"texture_upload"};
    ex.build = [](cb::Engine& engine) {
        cb::SceneObject& root = example::canvas(engine);
        auto canvas = std::make_shared<cb::Texture>(kW, kH);
        canvas->fill32({255, 255, 255, 255});
        canvas->upload();  // the whole picture once
        auto& shown = example::node(root, "Paper", {0, -40}, {kW * 2.5f, kH * 2.5f}).addComponent<cb::RawImage>();
        shown.setTexture(canvas);

        cb::Text& readout = example::node(root, "Readout", {0, 480}, {1800, 100}).addComponent<cb::Text>();
        readout.setFontSize(48);
        readout.setColor(cb::Color::white());
        root.addChild("Brush").addComponent<Brush>(canvas, readout);

        root.setActive(true);
    };
    return example::run(argc, argv, ex);
}
