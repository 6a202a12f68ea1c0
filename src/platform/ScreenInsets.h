#pragma once
// Strips of the screen that something above the app covers (a banner advert across the top), in
// world units. Whoever draws over the app sets them; layouts that must stay usable keep out of
// them (cb::TopInsetFit).
namespace cb {

class ScreenInsets {
public:
    static float top() { return top_; }
    static void setTop(float units) { top_ = units > 0 ? units : 0; }

private:
    static inline float top_ = 0;
};

}  // namespace cb
