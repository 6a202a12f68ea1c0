#include "render/Camera.h"

namespace cb {

Rect Camera::fitViewport(Rect r, int w, int h) {
    if (w <= 0 || h <= 0) return r;
    float a = (float(w) / float(h)) / 1.7777778f;
    if (a < 1.0f) {
        r.h = a;
        r.y = (1.0f - a) * 0.5f;
    } else {
        r.w = 1.0f / a;
        r.x = (1.0f - 1.0f / a) * 0.5f;
    }
    return r;
}

void Camera::fitScreen(int w, int h) {
    setScreenSize(w, h);
    if (fit_)
        fit_(*this);
    else if (autoFit_)
        viewport_ = fitViewport({0, 0, 1, 1}, w, h);
}

Rect Camera::pixelRect() const {
    return {viewport_.x * screenW_, viewport_.y * screenH_, viewport_.w * screenW_, viewport_.h * screenH_};
}

Vec2 Camera::pixelsPerUnit() const {
    Rect p = pixelRect();
    return {p.w / kWorldWidth, p.h / kWorldHeight};
}

Vec3 Camera::screenToWorld(Vec3 s) const {
    Rect p = pixelRect();
    if (p.w <= 0 || p.h <= 0) return {position_.x, position_.y, s.z + position_.z};
    float u = (s.x - p.x) / p.w, v = (s.y - p.y) / p.h;
    return {(u - 0.5f) * kWorldWidth + position_.x, (v - 0.5f) * kWorldHeight + position_.y, s.z + position_.z};
}

Vec3 Camera::worldToScreen(Vec3 w) const {
    Rect p = pixelRect();
    float u = (w.x - position_.x) / kWorldWidth + 0.5f, v = (w.y - position_.y) / kWorldHeight + 0.5f;
    return {p.x + u * p.w, p.y + v * p.h, w.z - position_.z};
}

}  // namespace cb
