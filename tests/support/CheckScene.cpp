#include "support/CheckScene.h"

#include <algorithm>
#include <cmath>

#include "core/TimeCtr.h"
#include "engine/Audio.h"
#include "scene/SceneKit.h"

namespace scene {
namespace {

// A soft rainbow disc, drawn in code so the scene needs no picture files.
cb::TexturePtr makeDisc(int size) {
    auto t = std::make_shared<cb::Texture>(size, size);
    t->setName("check/disc");
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            float d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls from 1 to 0 over the last pixel of the radius: with size 420, r is 210,
            // so d = 209.5 gives 0.5.
            float a = std::clamp(r - d, 0.0f, 1.0f);
            // atan2 gives -pi to pi, which becomes a hue of 0 to 1 around the disc.
            float hue = std::atan2(dy, dx) / 6.2831853f + 0.5f;
            auto ch = [&](float off) { return 0.55f + 0.45f * std::cos(6.2831853f * (hue + off)); };
            t->setPixel(x, y, {ch(0.0f), ch(0.33f), ch(0.67f), a});
        }
    t->upload();
    return t;
}

}  // namespace

void buildCheckScene(cb::Engine& engine) {
    cb::SceneObject& canvas = makeCanvas(engine);
    canvas.setActive(false);

    canvas.addChild("Clock").addComponent<TimeCtr>();
    makeImage(canvas, "Background", "", {0, 0}, {1920, 1080}, {0.99f, 0.96f, 0.89f, 1});

    cb::Image& disc = makeImage(canvas, "CheckImage", "", {-420, 60}, {420, 420});
    disc.setSprite(cb::Sprite::fromTexture(makeDisc(420)));

    makeText(canvas, "CheckText", "안녕하세요! 색칠해 볼까요?\nHello! Shall we colour?", {360, 200}, {900, 220}, 56,
             {0.25f, 0.2f, 0.35f, 1});

    cb::Text* counter = &makeText(canvas, "CheckCount", "0", {360, -20}, {600, 80}, 44, {0.4f, 0.35f, 0.5f, 1});

    auto& sound = canvas.addChild("Sound").addComponent<cb::AudioSource>();
    sound.setClip(engine.audio().load("Sound/ButtonClick"));

    struct Counter : cb::Component {
        int clicks = 0;
    };
    Counter* count = &canvas.addChild("Counter").addComponent<Counter>();
    // The lambda holds pointers and a reference to components under the canvas, so it must not run
    // after they are gone.
    cb::Button& button = makeButton(canvas, "CheckButton", "", {360, -200}, {420, 120}, [counter, &sound, count] {
        ++count->clicks;
        counter->setText(std::to_string(count->clicks));
        sound.play();
    });
    button.object().getComponent<cb::Image>()->setColor({0.98f, 0.55f, 0.45f, 1});
    makeText(button.object(), "CheckButtonLabel", "눌러 보세요 · Press me", {0, 0}, {400, 110}, 40, cb::Color::white());

    canvas.setActive(true);
}

}  // namespace scene
