// A scene with a button: a coloured panel, a caption and a button that counts its clicks.
//
// What it shows: building a scene from objects with rectangles, an Image with a sprite, a Text,
// and a Button whose click handler changes the scene.
#include "ExampleMain.h"
#include "ui/Button.h"
#include "render/Camera.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "base/AppState.h"

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    example::Example ex{"button_scene"};
    ex.build = [](cb::Engine& engine) {
        cb::SceneObject& root = example::canvas(engine);
        example::panel(root, "Background", {0, 0}, {1920, 1080}, {0.99f, 0.96f, 0.89f, 1});

        cb::Text& count = example::node(root, "Count", {0, 220}, {1200, 160}).addComponent<cb::Text>();
        count.setText("Clicked 0 times");
        count.setFontSize(72);
        count.setColor({0.25f, 0.2f, 0.35f, 1});

        // The button: an image that takes presses, with a caption as its child. A click is a
        // press and a release over the same button.
        cb::SceneObject& b = example::panel(root, "Button", {0, -120}, {520, 160}, {0.98f, 0.55f, 0.45f, 1}).object();
        auto clicks = std::make_shared<int>(0);
        b.addComponent<cb::Button>().setOnClick([&count, clicks] {
            ++*clicks;
            count.setText("Clicked " + std::to_string(*clicks) + (*clicks == 1 ? " time" : " times"));
        });
        cb::Text& label = example::node(b, "Label", {0, 0}, {500, 140}).addComponent<cb::Text>();
        label.setText("Press me");
        label.setFontSize(56);
        label.setColor(cb::Color::white());

        root.setActive(true);
    };
    // Offscreen: three taps on the button's centre (the middle of the window).
    ex.demo = [](cb::Engine& engine, int frame) {
        const cb::Vec3 s = engine.camera().worldToScreen({0, -120, 0});
        if (frame % 20 == 5 && frame < 65) engine.input().fingerDown(0, {s.x, s.y});
        if (frame % 20 == 8 && frame < 65) engine.input().fingerUp(0, {s.x, s.y});
    };
    return example::run(argc, argv, ex);
}
