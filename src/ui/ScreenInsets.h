#pragma once
// What something above the app covers: strips of the screen (a banner advert across the top), in
// world units, and the whole screen (a full-screen advert). Whoever draws over the app sets them;
// layouts that must stay usable keep out of the strips (cb::TopInsetFit), and what the person must
// see waits while the whole screen is covered.
#include "base/AppState.h"

namespace cb {

class ScreenInsets {
public:
    // The strip across the top: what is covered, or what is kept for a banner on its way, if more.
    static float top() { return s().top > s().reservedTop ? s().top : s().reservedTop; }
    static void setTop(float units) { s().top = units > 0 ? units : 0; }
    // A banner that has been asked for keeps its strip from then on, so the layout below does not
    // move when it arrives, or when it never does.
    static float reservedTop() { return s().reservedTop; }
    static void setReservedTop(float units) { s().reservedTop = units > 0 ? units : 0; }

    // Whether a full-screen picture (an advert) hides the app.
    static bool wholeScreen() { return s().wholeScreen; }
    static void setWholeScreen(bool covered) { s().wholeScreen = covered; }

private:
    // Kept by the owner of the process's state: nothing covered in a new one.
    struct State {
        float top = 0;
        float reservedTop = 0;
        bool wholeScreen = false;
    };
    static State& s() { return AppState::current().get<State>(); }
};

}  // namespace cb
