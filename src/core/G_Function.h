#pragma once
// Small shared utilities: time formatting, the pointer in world coordinates, a world-position
// setter that keeps a local depth, a wall-clock time-out test, and the tweens.
#include <cstdint>
#include <memory>
#include <string>

#include "os/DateTime.h"
#include "base/Math.h"
#include "engine/Transform.h"

class G_Function {
public:
    static G_Function& Instance();

    static constexpr float fHarf_PI = 1.5707963705062866f;

    std::string GetTimeString(int nMiliSec, int nMarkType, bool _bSecView);
    cb::Vec3 GetMousePos();
    void Change_Pos(cb::Transform& rs, cb::Vec3 vPos);
    bool CheckTimeOver(const cb::DateTime& StartTime, int nMilliSecond);

    float ScaleObj(int64_t nTime, float fStart, float fEnd, int64_t nPlayTime, int nOption);
    float ScaleObj(const cb::DateTime& dt, float fStart, float fEnd, int64_t nPlayTime, int nOption);
    cb::Vec3 MoveObj(int64_t nTime, cb::Vec3 vecStart, cb::Vec3 vecEnd, int64_t nPlayTime, int nOption);
    cb::Vec3 MoveObj(const cb::DateTime& dt, cb::Vec3 vecStart, cb::Vec3 vecEnd, int64_t nPlayTime, int nOption);

private:
    G_Function() = default;
    static std::unique_ptr<G_Function> me;
};
