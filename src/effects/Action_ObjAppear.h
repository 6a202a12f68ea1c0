#pragma once
// Entrance animation of a UI object, played once when the object is created, after which the
// component takes itself off the object.
//   nType 0  squash-and-stretch jump: flat and wide, up by 1.5 x its height tall and thin, back down
//   nType 1  pop-in: scale 0 -> fScale_Target x fScaleRate -> fScale_Target
//   nType 2  drop from 1200 units above the parent's origin, small bounce, rest at the origin
// Scene set-up: add it to the object while the object (or a parent) is still inactive, set nType
// and nPlayTime (or pass them to addComponent), then activate. The object needs a rectangle of its
// real size for type 0 (the jump height comes from it). Type 2 always ends at local (0, 0, 0).
#include <cstdint>

#include "engine/Component.h"
#include "base/Math.h"

class Action_ObjAppear : public cb::Component {
public:
    Action_ObjAppear() = default;
    Action_ObjAppear(int _nType, int64_t _nPlayTime) : nType(_nType), nPlayTime(_nPlayTime) {}

    int nType = 0;
    int64_t nPlayTime = 500;
    int nStep = 0;
    int64_t nTimeCtr = 0;
    float fScale_SX = 0, fScale_EX = 0;
    float fScale_SY = 0, fScale_EY = 0;
    float fPos_SX = 0, fPos_EX = 0;
    float fPos_SY = 0, fPos_EY = 0;
    cb::Vec3 vStdPos{0, 0, 0};
    float fScale_Target = 1;
    float fScaleRate = 1.1f;
    float fScale_Start = 0;
    float fScale_FristEnd = 0;
    float fWidth = 0, fHeight = 0;

    // Restarts the entrance with another type and duration.
    void Init(int _nType, int64_t _nPlayTime);

    void onCreate() override;
    void onEnable() override;
    void update() override;

private:
    void Process_Type0();
    void Process_Type1();
    void Process_Type2();
    // Durations derived from nPlayTime, truncated toward zero.
    int64_t PartOfPlayTime(double fFactor) const;
    float L(float a, float b, int64_t nTime, int nOption = 0) const;
    void SetScale(float x, float y);
    void SetPos(float x, float y);
    void NextStep();
    void Finish();
};
