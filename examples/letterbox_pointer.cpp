// Letterboxing and the virtual pointer: the camera always shows the same 1920 x 1080 world
// units, fitted into any window with black bands; a marker follows the pointer, whose window
// pixels the camera turns into world units.
//
// What it shows: Camera::screenToWorld, the letterboxed viewport (resize the window, or run with
// --size 900x900), Input::mousePosition (the mouse, or the first finger), and a component that
// moves its object every frame.
#include <cstdio>

#include "ExampleMain.h"
#include "render/Camera.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "base/AppState.h"

namespace {

// Puts its object where the pointer is, and writes the world position into a text.
class FollowPointer : public cb::Component {
public:
    explicit FollowPointer(cb::Text& readout) : readout_(readout) {}
    void update() override {
        cb::Engine& e = cb::Engine::get();
        const cb::Vec3 world = e.camera().screenToWorld(e.input().mousePosition());
        transform().setLocalPosition({world.x, world.y, 0});
        char text[64];
        std::snprintf(text, sizeof text, "pointer at (%.0f, %.0f) world units", world.x, world.y);
        readout_.setText(text);
    }

private:
    cb::Text& readout_;
};

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;                                  // what the app keeps for the run
    example::Example ex{"letterbox_pointer", 900, 900};  // a square window: bands above and below
    ex.build = [](cb::Engine& engine) {
        cb::SceneObject& root = example::canvas(engine);
        // The world's full 16:9 area in a light colour, a mark in each corner to see its edges.
        example::panel(root, "World", {0, 0}, {1920, 1080}, {0.86f, 0.93f, 0.98f, 1});
        const cb::Vec2 corners[4] = {{-900, 480}, {900, 480}, {-900, -480}, {900, -480}};
        for (const cb::Vec2& c : corners) example::panel(root, "Corner", c, {120, 120}, {0.2f, 0.45f, 0.8f, 1});
        cb::Text& readout = example::node(root, "Readout", {0, 380}, {1600, 120}).addComponent<cb::Text>();
        readout.setFontSize(56);
        readout.setColor({0.1f, 0.2f, 0.35f, 1});

        example::panel(root, "Marker", {0, 0}, {60, 60}, {0.95f, 0.35f, 0.3f, 1})
            .object()
            .addComponent<FollowPointer>(readout);

        root.setActive(true);
    };
    // Offscreen: the pointer glides from the lower left of the picture to the right.
    ex.demo = [](cb::Engine& engine, int frame) {
        const float t = float(frame) / 90.0f;
        const cb::Vec3 s = engine.camera().worldToScreen({-700 + 1200 * t, -300 + 400 * t, 0});
        engine.input().hover({s.x, s.y});
    };
    return example::run(argc, argv, ex);
}
