#pragma once
// What something above the app covers: strips of the screen (a banner advert across the top), in
// world units, and the whole screen (a full-screen advert). Whoever draws over the app sets them;
// layouts that must stay usable keep out of the strips (cb::TopInsetFit), and what the person must
// see waits while the whole screen is covered.
namespace cb {

class ScreenInsets {
public:
    static float top() { return top_; }
    static void setTop(float units) { top_ = units > 0 ? units : 0; }

    // Whether a full-screen picture (an advert) hides the app.
    static bool wholeScreen() { return wholeScreen_; }
    static void setWholeScreen(bool covered) { wholeScreen_ = covered; }

private:
    static inline float top_ = 0;
    static inline bool wholeScreen_ = false;
};

}  // namespace cb
