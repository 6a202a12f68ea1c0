#pragma once
// What every backend makes of the platform's input, in one place: keys to the app's keys, a
// wheel's turn to notches, the mouse's buttons and a screen's touches to fingers. A backend only
// translates its own events into these terms (a key's name and modifiers, a button, a point in
// window pixels with the origin at the bottom-left) and calls in.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/DesktopGestures.h"
#include "engine/Input.h"

namespace cb {

// A pressed key as the platform names it, reduced to the keys the app listens to.
struct KeyStroke {
    enum Name { Other, Escape, PhoneBack, Z, Y, Tab, Enter, Space, Left, Right, Up, Down } name = Other;
    bool shift = false, ctrl = false, alt = false;
    bool system = false;  // the Mac's Cmd, the Windows key
    bool repeat = false;  // the key is held and repeats
};

// What a key stroke does: `key` for the app (none: nothing), `taken` whether the key is the app's
// (a browser then does not act on it too; a held back key is taken and does nothing).
struct KeyAction {
    bool taken = false;
    std::optional<Key> key;
};

// Escape and a phone's back key go back, once however long held. Ctrl+Z undoes; Ctrl+Y and
// Ctrl+Shift+Z redo (Cmd in place of Ctrl on a Mac, not with Alt); repeats count, so holding the
// keys walks through the history. The keyboard's way through a screen, without Ctrl, Alt or the
// system key (those belong to the window manager and the edit keys): Tab and Shift+Tab, Return
// and Space (once a press), the arrows.
KeyAction keyAction(const KeyStroke& stroke);

// How a browser measures a wheel's turn (WheelEvent.deltaMode).
enum class WheelUnit { Pixels, Lines, Pages };
// A browser's wheel delta (positive: down, towards the person) in notches away from them, as a
// native wheel counts (positive: zoom in). One notch is 100 pixels or 3 lines in a browser.
float wheelNotches(double deltaY, WheelUnit unit);

// The mouse as fingers: the left button is finger kMouseFinger, the right button's drag and the
// wheel are two-finger gestures (DesktopGestures); a touch screen's fingers get small ids of
// their own (1, 2, 3..., reused once their finger lifts, so a long session stays small).
class PointerFingers {
public:
    static constexpr int kMouseFinger = 0;
    enum class Button { Left, Right, Other };

    void press(Input& input, Button button, Vec2 at);
    void release(Input& input, Button button, Vec2 at);
    // The pointer moved with the buttons held as said (none: it hovers).
    void move(Input& input, bool leftHeld, bool rightHeld, Vec2 at);
    // The wheel turned `notches` (positive: away from the person) at `at` on a width x height
    // window.
    void wheel(Input& input, float notches, Vec2 at, int width, int height);
    // Where the pointer was last seen.
    Vec2 last() const { return last_; }
    // Once a frame, after the frame's events.
    void endOfFrame(Input& input) { gestures_.endOfFrame(input); }

    // The finger id of a touch the platform names `touch`; touchLifted lets it go.
    int touchFinger(int64_t touch);
    void touchLifted(int64_t touch) { touches_.erase(touch); }

private:
    DesktopGestures gestures_;
    Vec2 last_;
    std::unordered_map<int64_t, int> touches_;
};

}  // namespace cb
