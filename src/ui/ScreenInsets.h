#pragma once
// What something above the app covers: strips of the screen (a banner advert across the top), in
// world units, and the whole screen (a full-screen advert). Whoever draws over the app sets them;
// layouts that must stay usable keep out of the strips (cb::TopInsetFit), and what the person must
// see waits while the whole screen is covered.
namespace cb {

class ScreenInsets {
public:
    // The strip across the top: what is covered, or what is kept for a banner on its way, if more.
    static float top() { return top_ > reservedTop_ ? top_ : reservedTop_; }
    static void setTop(float units) { top_ = units > 0 ? units : 0; }
    // A banner that has been asked for keeps its strip from then on, so the layout below does not
    // move when it arrives, or when it never does.
    static float reservedTop() { return reservedTop_; }
    static void setReservedTop(float units) { reservedTop_ = units > 0 ? units : 0; }

    // Whether a full-screen picture (an advert) hides the app.
    static bool wholeScreen() { return wholeScreen_; }
    static void setWholeScreen(bool covered) { wholeScreen_ = covered; }

private:
    static inline float top_ = 0;
    static inline float reservedTop_ = 0;
    static inline bool wholeScreen_ = false;
};

}  // namespace cb
