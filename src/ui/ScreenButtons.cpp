#include "ui/ScreenButtons.h"

#include <algorithm>
#include <cmath>

#include "ui/Button.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/SceneObject.h"

namespace cb {

std::vector<ScreenButton> screenButtons(Engine& engine) {
    std::vector<Button*> all;
    engine.root().getComponentsInChildren<Button>(all);
    const Camera& cam = engine.camera();
    std::vector<ScreenButton> out;
    for (Button* b : all) {
        if (!b->isLive()) continue;
        Vec2 corners[4];
        b->object().transform().worldCorners(corners);
        ScreenButton s{b, 1e30f, 1e30f, -1e30f, -1e30f};
        for (const Vec2& w : corners) {
            const Vec3 p = cam.worldToScreen({w.x, w.y, 0});
            s.x0 = std::min(s.x0, p.x), s.x1 = std::max(s.x1, p.x);
            s.y0 = std::min(s.y0, p.y), s.y1 = std::max(s.y1, p.y);
        }
        if (!(s.x1 > s.x0 && s.y1 > s.y0)) continue;
        Graphic* hit = engine.events().raycast(engine.root(), cam, s.centre());
        if (!hit || EventSystem::handlerFor(&hit->object(), kPointerClick) != &b->object()) continue;
        out.push_back(s);
    }
    // Reading order: by the top edge, a button whose centre lies within the row's first button's
    // height joining its row; then each row left to right.
    std::stable_sort(out.begin(), out.end(), [](const ScreenButton& a, const ScreenButton& b) { return a.y1 > b.y1; });
    std::vector<ScreenButton> ordered;
    for (size_t i = 0; i < out.size();) {
        size_t j = i + 1;
        while (j < out.size() && out[j].centre().y > out[i].y0 && out[j].centre().y < out[i].y1 &&
               out[i].centre().y > out[j].y0)
            ++j;
        std::stable_sort(out.begin() + long(i), out.begin() + long(j),
                         [](const ScreenButton& a, const ScreenButton& b) { return a.x0 < b.x0; });
        ordered.insert(ordered.end(), out.begin() + long(i), out.begin() + long(j));
        i = j;
    }
    return ordered;
}

}  // namespace cb
