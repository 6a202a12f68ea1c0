#include "render/DrawCommand.h"

#include <cmath>

#include "render/Camera.h"
#include "render/Material.h"

namespace cb {

bool outlineOf(const DrawCommand& c, float& size, Color& colour) {
    const Material* m = c.material;
    if (!m || !c.texture || m->getFloat("_Outline") != 1.0f || m->getFloat("_OutlineEnable") != 1.0f) return false;
    size = m->getFloat("_OutlineSize");
    if (!(size > 0)) return false;
    colour = m->getColor("_OutlineColor");
    colour.a *= c.color.a;  // the outline fades with its image
    return true;
}

IntRect pixelBounds(const Camera& camera, const DrawCommand& command) {
    const float screenH = float(camera.screenHeight());
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const Vec2& c : command.corners) {
        Vec3 s = camera.worldToScreen({c.x, c.y, 0});
        float x = s.x, y = screenH - s.y;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (!(x0 <= x1) || !(y0 <= y1)) return {};
    float margin = 2, outline = 0;
    Color colour;
    if (outlineOf(command, outline, colour)) margin += outline;
    const float W = float(camera.screenWidth()), H = screenH;
    x0 = std::clamp(std::floor(x0 - margin), 0.0f, W);
    y0 = std::clamp(std::floor(y0 - margin), 0.0f, H);
    x1 = std::clamp(std::ceil(x1 + margin), 0.0f, W);
    y1 = std::clamp(std::ceil(y1 + margin), 0.0f, H);
    return IntRect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)}.intersected({0, 0, int(W), int(H)});
}

}  // namespace cb
