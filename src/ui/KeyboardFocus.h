#pragma once
// The keyboard's way through a screen: Tab and Shift+Tab move a visible focus ring over what can be
// pressed on the screen as it is now, in reading order; the arrows move it to the nearest one in
// their direction; Return and Space press what it is on. A press of a finger or the mouse hides the
// ring (the focus stays, and the next key shows it there again). When what it was on goes (the
// screen changed), the ring goes to the first of the new screen.
//
// What can be pressed: the screen's buttons (cb::screenButtons) but backdrops (a button over a
// quarter of the screen or more, such as the dim that closes a popup), and what a FocusProvider
// offers (the palette's colour chips and pattern cells, which are parts of one picture).
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "base/Math.h"

namespace cb {

class Engine;
class Image;

struct FocusItem {
    const void* owner = nullptr;  // with `index`, what the item is from frame to frame
    int index = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen pixels, origin bottom-left
    std::function<void()> press;
    std::string label;      // what a screen reader says for it (accessible::nameOf for a button)
    bool enabled = true;    // false: shown but inactive (greyed undo)
    bool selected = false;  // the chosen one of a set (the current colour's chip)
    bool backdrop = false;  // a button over a quarter of the screen or more (only with backdrops)
    [[nodiscard]] Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

// A component that offers parts of itself to the keyboard (in screen pixels, while it is live).
class FocusProvider {
public:
    virtual ~FocusProvider() = default;
    virtual void focusItems(Engine& engine, std::vector<FocusItem>& out) = 0;
};

// Everything the keyboard can reach on the screen as it is now, in reading order; with
// `withBackdrops`, the backdrops too (the browser's mirror offers them to a screen reader).
std::vector<FocusItem> focusItems(Engine& engine, bool withBackdrops = false);

class KeyboardFocus : public Component {
public:
    static constexpr float kRingGap = 6;    // world units between an item and its ring
    static constexpr float kRingDark = 7;   // the ring's dark band
    static constexpr float kRingLight = 4;  // and the white band inside it

    void onCreate() override;
    void update() override;

    bool visible() const { return visible_; }
    // The item the focus is on (owner null when none).
    const void* focusedOwner() const { return owner_; }
    int focusedIndex() const { return index_; }
    // Puts the ring on an item and shows it (from the next frame): the browser's accessible
    // mirror does when a screen reader or the page's focus moves to the item's button.
    void focusOn(const void* owner, int index);

private:
    void place(const FocusItem& item);
    void hide();

    std::vector<Image*> bands_;
    const void* owner_ = nullptr;
    int index_ = 0;
    bool visible_ = false;
};

}  // namespace cb
