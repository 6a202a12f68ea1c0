// Two fingers zoom the paper between scale 1 and 3 and pan it; the line art follows. While two
// fingers are down, and for 200 ms after, one-finger drawing is off.
#include <algorithm>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "paper/PlayMgr.h"
#include "engine/Engine.h"

void PlayMgr::CheckTouch() {
    if (!cb::Engine::exists()) return;
    const cb::Input& input = cb::Engine::get().input();
    if (input.touchCount() == 2) {
        // A stroke cut short by the second finger keeps what it painted, as one step; when the
        // gesture turns out to be a two-finger tap, that step is its first finger's dot.
        if (!m_bZoomMode && !rtStep.empty()) m_bTapDot = EndStep() && m_eTap == TapState::Track;
        Process_Zoom();
        Process_Move();
        CheckOver_PaperPos();
        m_lZoomModeOutTime = 0;
        m_bZoomMode = true;
        return;
    }
    m_vOldToucMove = {0, 0};
    // A stroke goes on from where the finger is on the resized picture, not in a line from where
    // it was on the old one.
    if (cb::Engine::get().screenResized()) vLastPos = G_Function::Instance().GetMousePos().xy();
    if (m_bZoomMode) {
        cb::Engine::get().requestFrame();  // the zoom mode times out
        m_lZoomModeOutTime += G_Data::Instance().nElipsedTime;
        if (m_lZoomModeOutTime >= 200) {
            vLastPos = G_Function::Instance().GetMousePos().xy();
            m_bZoomMode = false;
        }
    }
}

void PlayMgr::Process_Zoom() {
    const cb::Input& input = cb::Engine::get().input();
    const cb::Touch& t0 = input.touch(0);
    const cb::Touch& t1 = input.touch(1);
    // The first frame of a resized window measures the spread again and zooms from the next.
    if (t1.phase == cb::TouchPhase::Began || cb::Engine::get().screenResized()) {
        m_fOldToucDis = (t0.position - t1.position).sqrMagnitude();
    } else if (t0.phase == cb::TouchPhase::Moved || t1.phase == cb::TouchPhase::Moved) {
        const float d = (t0.position - t1.position).sqrMagnitude();
        const float s =
            std::clamp(riPaper->transform().localScale().x + (d - m_fOldToucDis) * 0.01f / 1000.0f, 1.0f, 3.0f);
        setBothScale(s);
        m_fOldToucDis = d;
    }
}

// The midpoint moves in screen pixels; the camera's pixels per world unit turn that into the
// world movement that keeps the paper under the fingers at any window size.
void PlayMgr::Process_Move() {
    cb::Engine& engine = cb::Engine::get();
    const cb::Input& input = engine.input();
    const cb::Touch& t0 = input.touch(0);
    const cb::Touch& t1 = input.touch(1);
    const cb::Vec2 m{t0.position.x + (t1.position.x - t0.position.x) * 0.5f,
                     t0.position.y + (t1.position.y - t0.position.y) * 0.5f};
    // In the first frame of a resized window the midpoint is measured again, in the new window.
    if (engine.screenResized()) {
        m_vOldToucMove = m;
        return;
    }
    if (t0.phase != cb::TouchPhase::Moved || t1.phase != cb::TouchPhase::Moved) return;
    if (m_vOldToucMove == cb::Vec2{0, 0}) m_vOldToucMove = m;
    const cb::Vec2 delta = m - m_vOldToucMove;
    const cb::Vec2 ppu = engine.camera().pixelsPerUnit();
    const cb::Vec3 world{ppu.x > 0 ? delta.x / ppu.x : 0.0f, ppu.y > 0 ? delta.y / ppu.y : 0.0f, 0};
    setBothPosition(riPaper->transform().position() + world);
    m_vOldToucMove = m;
}

void PlayMgr::CheckOver_PaperPos() {
    cb::Transform& t = riPaper->transform();
    const cb::Vec2 size = t.rectSize();
    const cb::Vec3 s = t.localScale();
    const cb::Vec3 P = t.parent() ? t.parent()->position() : cb::Vec3{};
    const float L = P.x + size.x * (s.x - 1) * -0.5f, R = P.x + size.x * (s.x - 1) * 0.5f;
    const float B = P.y + size.y * (s.y - 1) * -0.5f, T = P.y + size.y * (s.y - 1) * 0.5f;
    auto clampTo = [&](float x, float y) { setBothPosition({x, y, 0}); };
    if (t.position().x < L) clampTo(L, t.position().y);
    if (t.position().x > R) clampTo(R, t.position().y);
    if (t.position().y < B) clampTo(t.position().x, B);
    if (t.position().y > T) clampTo(t.position().x, T);
}

void PlayMgr::MoveView(cb::Vec3 world) {
    setBothPosition(world);
    CheckOver_PaperPos();
}
