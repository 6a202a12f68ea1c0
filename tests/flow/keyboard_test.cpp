// The app from the keyboard alone: Tab shows the focus ring and walks the screen's buttons in
// reading order, the arrows go to the nearest one their way (slots, colour chips), Return presses,
// Escape is back; a finger's press hides the ring.
#include <gtest/gtest.h>

#include "core/G_Data.h"
#include "ui/Button.h"
#include "menus/Play_MenuPaletteBox.h"
#include "ui/KeyboardFocus.h"
#include "screens/AppTestSupport.h"

namespace {

class Keyboard : public apptest::AppFixture {
protected:
    void key(cb::Key k, int frames = 1) {
        engine().input().keyDown(k);
        step(frames);
    }
    cb::KeyboardFocus& focus() { return *engine().find("FocusRing")->getComponent<cb::KeyboardFocus>(); }
    // The name of the button the ring is on ("" when it is on something else or hidden).
    std::string focused() {
        if (!focus().visible()) return "";
        auto* b = static_cast<const cb::Button*>(focus().focusedOwner());
        for (const cb::FocusItem& it : cb::focusItems(engine()))
            if (it.owner == b && it.index == 0) return b->object().name();
        return "";
    }
    bool ringShown() { return engine().findActive("FocusBand0") != nullptr; }
};

TEST_F(Keyboard, TabArrowsAndReturnWorkTheScreensWithoutAPointer) {
    step(60);
    EXPECT_FALSE(ringShown()) << "no ring before a key";
    key(cb::Key::Next);
    EXPECT_EQ(focused(), "StartButton");
    EXPECT_TRUE(ringShown());
    key(cb::Key::Press, 80);
    ASSERT_TRUE(isActive("SelectRoot"));

    // The grid in reading order: the cards row by row, then the page arrows.
    EXPECT_EQ(focused(), "Slot0") << "the ring goes to the first button of the new screen";
    key(cb::Key::Next);
    EXPECT_EQ(focused(), "Slot1");
    key(cb::Key::Down);
    EXPECT_EQ(focused(), "Lock4") << "the locked card below";
    key(cb::Key::Up);
    key(cb::Key::Right);
    EXPECT_EQ(focused(), "Slot2");
    key(cb::Key::Previous);
    key(cb::Key::Previous);
    EXPECT_EQ(focused(), "Slot0");
    key(cb::Key::Previous);
    EXPECT_EQ(focused(), "PageNext") << "Shift+Tab wraps to the last";
    key(cb::Key::Next);
    key(cb::Key::Press, 20);
    ASSERT_TRUE(isActive("SelectSketch")) << "Return opened the first card";
    EXPECT_EQ(focused(), "DetailHome");
    key(cb::Key::Back, 20);
    EXPECT_TRUE(isActive("SelectRoot")) << "Escape is back";

    // Play: the palette opens from the keyboard, the arrows walk its chips, Return picks one.
    tap("Slot0");
    playFromDetail();
    step(30);
    key(cb::Key::Next);
    EXPECT_EQ(focused(), "PlayHome");
    key(cb::Key::Down);
    key(cb::Key::Down);
    EXPECT_EQ(focused(), "MenuPalette");
    key(cb::Key::Press, 10);
    ASSERT_TRUE(isActive("PaletteWheel"));
    const int before = G_Data::Instance().nSelectColor;
    const void* palette = engine().find("PaletteBox")->getComponent<Play_MenuPaletteBox>();
    for (int i = 0; i < 60 && focus().focusedOwner() != palette; ++i) key(cb::Key::Next);  // onto the chips
    ASSERT_EQ(focus().focusedOwner(), palette);
    const int first = focus().focusedIndex();
    key(cb::Key::Right);
    key(cb::Key::Up);
    EXPECT_EQ(focus().focusedOwner(), palette) << "the arrows go from chip to chip";
    const int chip = focus().focusedIndex();
    EXPECT_NE(chip, first);
    EXPECT_GE(chip, 1);
    EXPECT_LE(chip, 38);
    key(cb::Key::Press, 5);
    EXPECT_EQ(G_Data::Instance().nSelectColor, chip);
    EXPECT_NE(chip, before);
    EXPECT_FALSE(isActive("Popup")) << "the pick closed the palette";

    // A finger hides the ring; the next key shows it where it was.
    const void* at = focus().focusedOwner();
    tapAt({5, 5});
    EXPECT_FALSE(ringShown());
    key(cb::Key::Next);
    EXPECT_TRUE(ringShown());
    EXPECT_EQ(focus().focusedOwner(), at) << "the first key after a press shows the ring, it does not move it";
}

}  // namespace
