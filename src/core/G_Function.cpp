#include "core/G_Function.h"

#include <cmath>

#include "engine/Engine.h"

std::unique_ptr<G_Function> G_Function::me;

G_Function& G_Function::Instance() {
    if (!me) me.reset(new G_Function());
    return *me;
}

namespace {
std::string two(int v) { return (v < 10 && v >= 0 ? "0" : "") + std::to_string(v); }

// The easing factor of the scale family; nullopt-like flag for codes without a curve.
bool scaleFactor(float t, int nOption, float& f) {
    float u = std::fmin(t, 1.0f);
    switch (nOption) {
        case 0: f = t; return true;
        // Equals 1 - cos(u * pi/2), a slow start: halfway through it gives about 0.29, where
        // option 2, a fast start, gives about 0.71.
        case 1: f = 1.0f - std::sin(G_Function::fHarf_PI + G_Function::fHarf_PI * u); return true;
        case 2: f = std::sin(G_Function::fHarf_PI * u); return true;
        default: return false;
    }
}

bool moveFactor(float t, int nOption, float& f) {
    float u = std::fmin(t, 1.0f);
    switch (nOption) {
        case 0: f = t; return true;
        // The one curve that differs from scaleFactor: halfway through it gives 0.125.
        case 1: f = u * u * u; return true;
        case 2: f = std::sin(G_Function::fHarf_PI * u); return true;
        default: return false;
    }
}

float scaleValue(float t, float fStart, float fEnd, int nOption) {
    float f;
    if (!scaleFactor(t, nOption, f)) return 0.0f;
    return fStart + (fEnd - fStart) * f;
}

cb::Vec3 moveValue(float t, cb::Vec3 a, cb::Vec3 b, int nOption) {
    float f;
    if (!moveFactor(t, nOption, f)) return {0, 0, 0};
    // Only x and y are blended; depth stays at the start's z until MoveObj returns the end point
    // itself.
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z};
}

double elapsedSince(const cb::DateTime& dt) { return cb::DateTime::now().millisecondsSince(dt); }
}  // namespace

std::string G_Function::GetTimeString(int nMiliSec, int nMarkType, bool _bSecView) {
    int H = nMiliSec / 3600000;
    int R = nMiliSec % 3600000;
    int M = R / 60000;
    int S = (R % 60000) / 1000;
    enum { Hours, Minutes, Seconds } range = nMiliSec >= 3600000 ? Hours : (R >= 60000 ? Minutes : Seconds);
    const char* h;
    const char* m;
    const char* s;
    switch (nMarkType) {
        case 0:
            h = ":";
            m = ":";
            s = "";
            break;
        case 1:
            h = "h";
            m = "m";
            s = "s";
            break;
        case 2:
            h = "시간";
            m = "분";
            s = "초";
            break;
        default: return "";
    }
    if (range == Hours) {
        std::string out = std::to_string(H) + h + two(M);
        if (nMarkType == 0) return _bSecView ? out + ":" + two(S) : out;
        return _bSecView ? out + m + two(S) + s : out + m;
    }
    if (range == Minutes) return std::to_string(M) + m + two(S) + s;
    return std::to_string(S) + s;
}

cb::Vec3 G_Function::GetMousePos() {
    auto& e = cb::Engine::get();
    cb::Vec3 w = e.camera().screenToWorld(e.input().mousePosition());
    return {w.x, w.y, 0};
}

void G_Function::Change_Pos(cb::Transform& rs, cb::Vec3 vPos) {
    rs.setPosition(vPos);
    // Read back after the world move, so x and y are already relative to the parent; vPos.z is
    // then stored as the local depth.
    cb::Vec3 local = rs.localPosition();
    rs.setLocalPosition({local.x, local.y, vPos.z});
}

bool G_Function::CheckTimeOver(const cb::DateTime& StartTime, int nMilliSecond) {
    return elapsedSince(StartTime) >= double(nMilliSecond);
}

float G_Function::ScaleObj(int64_t nTime, float fStart, float fEnd, int64_t nPlayTime, int nOption) {
    float t = float(nTime) / float(nPlayTime);
    float v = scaleValue(t, fStart, fEnd, nOption);
    // At or past nPlayTime the result is exactly fEnd, whatever the curve gave. An unknown nOption
    // yields 0 until then.
    return nTime < nPlayTime ? v : fEnd;
}

float G_Function::ScaleObj(const cb::DateTime& dt, float fStart, float fEnd, int64_t nPlayTime, int nOption) {
    double e = elapsedSince(dt);
    float t = float(e) / float(nPlayTime);
    float v = scaleValue(t, fStart, fEnd, nOption);
    return e < double(nPlayTime) ? v : fEnd;
}

cb::Vec3 G_Function::MoveObj(int64_t nTime, cb::Vec3 vecStart, cb::Vec3 vecEnd, int64_t nPlayTime, int nOption) {
    float t = float(nTime) / float(nPlayTime);
    cb::Vec3 v = moveValue(t, vecStart, vecEnd, nOption);
    return nTime < nPlayTime ? v : vecEnd;
}

cb::Vec3 G_Function::MoveObj(const cb::DateTime& dt, cb::Vec3 vecStart, cb::Vec3 vecEnd, int64_t nPlayTime,
                             int nOption) {
    double e = elapsedSince(dt);
    float t = float(e) / float(nPlayTime);
    cb::Vec3 v = moveValue(t, vecStart, vecEnd, nOption);
    return e < double(nPlayTime) ? v : vecEnd;
}
