#include "effects/Action_ObjLoop_UpDown.h"

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "engine/Transform.h"

void Action_ObjLoop_UpDown::onCreate() { vStartPos = transform().localPosition(); }

void Action_ObjLoop_UpDown::onEnable() {
    bStart = true;
    // The object may have been switched off in mid-bob, so it goes back to rest first.
    transform().setLocalPosition(vStartPos);
    nTimeCtr = 0;
    bUp = true;
    // Worked out on activation only, so a new nCycleTime counts from the next one; 500 gives
    // halves of 250 ms.
    nHarfTime = static_cast<int64_t>(static_cast<double>(nCycleTime) * 0.5);
}

void Action_ObjLoop_UpDown::update() {
    if (!bStart) return;
    // Calm motion: the decoration stands still where it rests.
    if (cb::Application::reducedMotion()) {
        transform().setLocalPosition(vStartPos);
        return;
    }
    // A gentle motion: frames at the rate it moves a screen pixel, not at the full rate.
    if (nHarfTime > 0)
        cb::Engine::get().requestFrameForMotion(fTop * 1000.0f / float(nHarfTime));
    else
        cb::Engine::get().requestFrame();
    nTimeCtr += G_Data::Instance().nElipsedTime;
    G_Function& fn = G_Function::Instance();
    float fOffset = bUp ? fn.ScaleObj(nTimeCtr, 0, fTop, nHarfTime, 0) : fn.ScaleObj(nTimeCtr, fTop, 0, nHarfTime, 0);
    transform().setLocalPosition({vStartPos.x, vStartPos.y + fOffset, 0});
    if (nTimeCtr >= nHarfTime) {
        nTimeCtr = 0;
        bUp = !bUp;
    }
}
