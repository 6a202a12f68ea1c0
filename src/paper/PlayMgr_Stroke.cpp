// One-finger input: a press picks the region under the finger and paints once; each drag
// movement paints a straight run of stamps from the previous pointer position to the current one.
#include <algorithm>
#include <cmath>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "paper/PlayMgr.h"
#include "engine/Engine.h"

namespace {
int touchCount() { return cb::Engine::exists() ? cb::Engine::get().input().touchCount() : 0; }
}  // namespace

void PlayMgr::OnDrawing_Down() {
    if (touchCount() != 1 || m_bZoomMode) return;
    // A stroke whose release never came ends here.
    EndStep();
    const cb::Vec3 pointer = G_Function::Instance().GetMousePos();
    const cb::Vec2 p = GetPaperByPoint(pointer.xy());

    for (const auto& part : *listPaperPart) {
        if (!part || !part->tx) continue;
        const cb::Rect& rt = part->rt;
        if (!(rt.x <= p.x && p.x < rt.x + rt.w && rt.y <= p.y && p.y < rt.y + rt.h)) continue;
        if (part->tx->alpha(int(p.x) - int(rt.x), int(p.y) - int(rt.y)) != 0) {
            cPickPart = part;
            break;
        }
    }
    if (!cPickPart) return;

    switch (G_Data::Instance().eSelectTool) {
        case G_Def::TOOLS::BRUSH: DoDrawing_Brush(p, true); break;
        case G_Def::TOOLS::PAINT: DoDrawing_Paint(p); break;
        case G_Def::TOOLS::PATTERN: DoDrawing_Pattern(p, true); break;
        default: DoDrawing_STD(p, true); break;
    }
    vLastPos = pointer.xy();
}

void PlayMgr::OnDrawing_Drag() {
    if (touchCount() != 1 || m_bZoomMode) return;
    nReDrawCtrCount += 1;
    if (nReDrawCtrCount >= 20) {
        std::fill(bReDrawCtr.begin(), bReDrawCtr.end(), uint8_t(0));
        nReDrawCtrCount = 0;
    }
    // In the first frame of a resized window the picture moved under the finger: the stroke goes
    // on from where the finger is now (CheckTouch), with no line across what it never touched.
    const bool resized = cb::Engine::get().screenResized();
    if (G_Data::Instance().eSelectTool != G_Def::TOOLS::PAINT && !resized) DoDragDrawing();
    vLastPos = G_Function::Instance().GetMousePos().xy();
}

void PlayMgr::DoDragDrawing() {
    const auto& data = G_Data::Instance();
    const cb::Vec2 a = GetPaperByPoint(vLastPos);
    const cb::Vec2 b = GetPaperByPoint(G_Function::Instance().GetMousePos().xy());
    if (!data.txBrush) return;
    const float w = float(data.txBrush->width()), h = float(data.txBrush->height());

    On_DoDrawing draw;
    switch (data.eSelectTool) {
        case G_Def::TOOLS::BRUSH: draw = [this](cb::Vec2 q, bool u) { DoDrawing_Brush(q, u); }; break;
        case G_Def::TOOLS::PATTERN: draw = [this](cb::Vec2 q, bool u) { DoDrawing_Pattern(q, u); }; break;
        default: draw = [this](cb::Vec2 q, bool u) { DoDrawing_STD(q, u); }; break;
    }

    float stepX = w * 0.4f * 0.5f, stepY = h * 0.4f * 0.5f;
    if (data.eSelectTool == G_Def::TOOLS::MARKER) {
        stepX *= 0.2f;
        stepY *= 0.2f;
    }
    const float dx = b.x - a.x, dy = b.y - a.y;
    // The stamps follow the movement's own direction, spaced by the ellipse through the x and y
    // steps: along x they are stepX apart and along y stepY, as before, and a diagonal gets the same
    // spacing instead of the longer one of stepping the major axis (up to sqrt 2 times the step
    // within the run and twice that before the stamp at b, which left separate dots where a finger
    // drew a line). A run is never longer than the paper is wide in marker steps; a far jump (a
    // pointer that left the window) stays bounded instead of stamping for ever.
    constexpr float kMaxStamps = 100000.0f;
    const float fx = std::fabs(dx / stepX), fy = std::fabs(dy / stepY);
    const float f = std::hypot(fx, fy);
    const int n = std::isfinite(f) ? int(std::min(f, kMaxStamps)) : 0;
    if (n > 0) {
        // An axis-parallel run keeps its exact steps; any other goes 1/f of the way each stamp.
        const float sx = dy == 0 ? std::copysign(stepX, dx) : dx / f;
        const float sy = dx == 0 ? std::copysign(stepY, dy) : dy / f;
        for (int i = 0; i < n; ++i) draw({a.x + sx * float(i), a.y + sy * float(i)}, false);
    }
    draw(b, true);
}
