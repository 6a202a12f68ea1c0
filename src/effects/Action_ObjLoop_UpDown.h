#pragma once
// Idle bob: moves the object up by fTop and back down, linearly, one cycle every nCycleTime ms,
// for as long as it is active. Each activation restarts from the resting place, going up. It asks
// for frames at the rate at which it moves a screen pixel (Engine::requestFrameForMotion).
// Scene set-up: addComponent<Action_ObjLoop_UpDown>(fTop, nCycleTime) on the object at its resting
// place; the resting place is taken once, when the component is created. While it runs it writes a
// local z of 0.
#include <cstdint>

#include "engine/Component.h"
#include "base/Math.h"

class Action_ObjLoop_UpDown : public cb::Component {
public:
    Action_ObjLoop_UpDown() = default;
    Action_ObjLoop_UpDown(float _fTop, int64_t _nCycleTime) : fTop(_fTop), nCycleTime(_nCycleTime) {}

    float fTop = 30;
    int64_t nCycleTime = 500;
    cb::Vec3 vStartPos{0, 0, 0};
    int64_t nTimeCtr = 0;
    bool bStart = false;
    bool bUp = true;
    int64_t nHarfTime = 0;

    void onCreate() override;
    void onEnable() override;
    void update() override;
};
