// The one input map every backend feeds: keys to the app's keys, a browser's wheel to notches, the
// mouse and a touch screen's fingers to the engine's fingers.
#include <gtest/gtest.h>

#include "engine/InputMap.h"

namespace {

using cb::Key;
using cb::KeyStroke;

cb::KeyStroke stroke(KeyStroke::Name name, const char* mods = "", bool repeat = false) {
    KeyStroke s;
    s.name = name;
    for (const char* m = mods; *m; ++m) {
        if (*m == 's') s.shift = true;
        if (*m == 'c') s.ctrl = true;
        if (*m == 'a') s.alt = true;
        if (*m == 'm') s.system = true;
    }
    s.repeat = repeat;
    return s;
}

TEST(InputMap, KeysBecomeTheAppsKeysAndTheRestStayTheSystems) {
    struct Case {
        KeyStroke s;
        bool taken;
        std::optional<Key> key;
    };
    const Case cases[] = {
        {stroke(KeyStroke::Escape), true, Key::Back},
        {stroke(KeyStroke::Escape, "c"), true, Key::Back},
        {stroke(KeyStroke::Escape, "", true), true, std::nullopt},  // held: once
        {stroke(KeyStroke::PhoneBack), true, Key::Back},
        {stroke(KeyStroke::Z, "c"), true, Key::Undo},
        {stroke(KeyStroke::Z, "m"), true, Key::Undo},        // Cmd on a Mac
        {stroke(KeyStroke::Z, "c", true), true, Key::Undo},  // held: walks the history
        {stroke(KeyStroke::Z, "cs"), true, Key::Redo},
        {stroke(KeyStroke::Y, "c"), true, Key::Redo},
        {stroke(KeyStroke::Z, "ca"), false, std::nullopt},  // Ctrl+Alt belongs to the system
        {stroke(KeyStroke::Z), false, std::nullopt},
        {stroke(KeyStroke::Tab), true, Key::Next},
        {stroke(KeyStroke::Tab, "s"), true, Key::Previous},
        {stroke(KeyStroke::Tab, "a"), false, std::nullopt},  // the window manager's
        {stroke(KeyStroke::Enter), true, Key::Press},
        {stroke(KeyStroke::Space), true, Key::Press},
        {stroke(KeyStroke::Space, "", true), true, std::nullopt},  // a held Space presses once
        {stroke(KeyStroke::Left), true, Key::Left},
        {stroke(KeyStroke::Down, "m"), false, std::nullopt},
        {stroke(KeyStroke::Other, "c"), false, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const cb::KeyAction a = cb::keyAction(cases[i].s);
        EXPECT_EQ(a.taken, cases[i].taken) << "case " << i;
        EXPECT_EQ(a.key, cases[i].key) << "case " << i;
    }
}

TEST(InputMap, ABrowsersWheelCountsTheNotchesANativeWheelCounts) {
    EXPECT_FLOAT_EQ(cb::wheelNotches(100, cb::WheelUnit::Pixels), -1.0f);  // one notch towards the person
    EXPECT_FLOAT_EQ(cb::wheelNotches(-3, cb::WheelUnit::Lines), 1.0f);
    EXPECT_FLOAT_EQ(cb::wheelNotches(-50, cb::WheelUnit::Pixels), 0.5f);  // a touchpad's part of one
    EXPECT_FLOAT_EQ(cb::wheelNotches(2, cb::WheelUnit::Pages), -2.0f);
}

TEST(InputMap, TheMouseIsFingerZeroAndTouchesGetSmallIdsReusedOnceLifted) {
    cb::Input in;
    cb::PointerFingers p;
    using B = cb::PointerFingers::Button;
    p.press(in, B::Left, {10, 20});
    p.endOfFrame(in);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, cb::PointerFingers::kMouseFinger);
    p.move(in, true, false, {30, 20});
    p.endOfFrame(in);
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, cb::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(in.touch(0).position.x, 30.0f);
    p.release(in, B::Left, {30, 20});
    p.move(in, false, false, {40, 50});  // hovers
    p.endOfFrame(in);
    in.beginFrame();
    EXPECT_FLOAT_EQ(p.last().x, 40.0f);

    // A touch screen names its touches by large numbers; the engine's fingers stay 1, 2, ...
    const int a = p.touchFinger(900001), b = p.touchFinger(900002);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(p.touchFinger(900001), 1);  // the same touch keeps its finger
    p.touchLifted(900001);
    EXPECT_EQ(p.touchFinger(900003), 1);  // the lifted finger's id is free again
    EXPECT_EQ(p.touchFinger(900002), 2);
}

TEST(InputMap, TheWheelScrollsAndPinchesAboutThePointer) {
    cb::Input in;
    cb::PointerFingers p;
    p.wheel(in, 1, {400, 300}, 1280, 720);
    p.endOfFrame(in);
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.scrollDelta(), 1.0f);
    ASSERT_EQ(in.touchCount(), 2);  // the pinch's two fingers (DesktopGestures)
    EXPECT_FLOAT_EQ((in.touch(0).position.x + in.touch(1).position.x) * 0.5f, 400.0f);
}

}  // namespace
