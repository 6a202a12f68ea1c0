#include "ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/Accessible.h"
#include "ui/Button.h"
#include "render/Camera.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "ui/ScreenButtons.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "base/AppState.h"

namespace cb {

namespace {

// One per owner of the process's state: a texture's renderer copy belongs to one engine's backend.
struct White {
    SpritePtr sprite = [] {
        auto t = std::make_shared<Texture>(1, 1);
        t->fill(Color::white());
        t->setName("focus-white");
        t->upload();
        return Sprite::fromTexture(t, "focus-white");
    }();
};
SpritePtr flat() { return ownedState<White>().sprite; }

// Reading order: rows top to bottom (an item whose centre lies within the row's first item's height
// joins its row), each row left to right.
void readingOrder(std::vector<FocusItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const FocusItem& a, const FocusItem& b) { return a.y1 > b.y1; });
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && items[j].centre().y > items[i].y0 && items[j].centre().y < items[i].y1) ++j;
        std::stable_sort(items.begin() + long(i), items.begin() + long(j),
                         [](const FocusItem& a, const FocusItem& b) { return a.x0 < b.x0; });
        i = j;
    }
}

// The item nearest in a direction from `from`: ahead of it, closest along the direction, with
// sideways distance counting double.
int nearestToward(const std::vector<FocusItem>& items, int from, Vec2 dir) {
    const Vec2 c = items[size_t(from)].centre();
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < items.size(); ++i) {
        if (int(i) == from) continue;
        const Vec2 d = items[i].centre() - c;
        const float ahead = d.x * dir.x + d.y * dir.y;
        if (ahead <= 1) continue;
        const float side = std::fabs(d.x * dir.y - d.y * dir.x);
        const float score = ahead + 2 * side;
        if (score < bestScore) {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

}  // namespace

std::vector<FocusItem> focusItems(Engine& engine, bool withBackdrops) {
    std::vector<FocusItem> out;
    const float screenArea = float(engine.camera().screenWidth()) * float(engine.camera().screenHeight());
    for (const ScreenButton& b : screenButtons(engine)) {
        const bool backdrop = (b.x1 - b.x0) * (b.y1 - b.y0) >= screenArea / 4;
        if (backdrop && !withBackdrops) continue;
        Button* button = b.button;
        FocusItem item{button, 0, b.x0, b.y0, b.x1, b.y1, [button] { button->click(); }};
        item.label = accessible::nameOf(*button);
        item.enabled = button->interactable();
        item.backdrop = backdrop;
        out.push_back(std::move(item));
    }
    std::vector<FocusProvider*> providers;
    engine.root().getComponentsInChildren<FocusProvider>(providers);
    for (FocusProvider* p : providers) p->focusItems(engine, out);
    // Backdrops last: each spans the rows the others are read in.
    const auto backdrops =
        std::stable_partition(out.begin(), out.end(), [](const FocusItem& i) { return !i.backdrop; });
    std::vector<FocusItem> behind(std::make_move_iterator(backdrops), std::make_move_iterator(out.end()));
    out.erase(backdrops, out.end());
    readingOrder(out);
    for (FocusItem& b : behind) out.push_back(std::move(b));
    return out;
}

void KeyboardFocus::focusOn(const void* owner, int index) {
    owner_ = owner;
    index_ = index;
    visible_ = true;
}

void KeyboardFocus::onCreate() {
    // Four dark bands with four white ones inside them, so the ring shows on light and dark alike.
    const Color dark{0.16f, 0.12f, 0.32f, 1}, light{1, 1, 1, 1};
    for (int i = 0; i < 8; ++i) {
        SceneObject& o = object().addChild("FocusBand" + std::to_string(i));
        Image& img = o.addComponent<Image>();
        img.setSprite(flat());
        img.setColor(i < 4 ? dark : light);
        img.setRaycastTarget(false);
        bands_.push_back(&img);
    }
    hide();
}

void KeyboardFocus::hide() {
    visible_ = false;
    object().setActive(true);
    for (Image* b : bands_) b->object().setActive(false);
}

void KeyboardFocus::place(const FocusItem& item) {
    const Camera& cam = Engine::get().camera();
    const Vec3 lo = cam.screenToWorld({item.x0, item.y0, 0}), hi = cam.screenToWorld({item.x1, item.y1, 0});
    const float g = kRingGap, d = kRingDark, l = kRingLight;
    auto band = [&](Image* img, float x0, float y0, float x1, float y1) {
        img->object().setActive(true);
        img->transform().setLocalPosition({(x0 + x1) / 2, (y0 + y1) / 2, 0});
        img->transform().setSizeDelta({x1 - x0, y1 - y0});
    };
    for (int k = 0; k < 2; ++k) {
        // k 0: the dark band outside; k 1: the white band just inside it.
        const float in = k == 0 ? g + l : g, out = k == 0 ? g + l + d : g + l;
        const float x0 = lo.x - out, x1 = hi.x + out, y0 = lo.y - out, y1 = hi.y + out;
        const float t = out - in;
        band(bands_[size_t(4 * k + 0)], x0, y0, x1, y0 + t);
        band(bands_[size_t(4 * k + 1)], x0, y1 - t, x1, y1);
        band(bands_[size_t(4 * k + 2)], x0, y0 + t, x0 + t, y1 - t);
        band(bands_[size_t(4 * k + 3)], x1 - t, y0 + t, x1, y1 - t);
    }
    // Over everything, also over an advert put up since.
    if (SceneObject* parent = object().parent(); parent && parent->child(parent->childCount() - 1) != &object())
        object().setAsLastSibling();
}

void KeyboardFocus::update() {
    Engine& engine = Engine::get();
    Input& in = engine.input();
    for (const RawPointerEvent& e : in.pointerEvents())
        if (e.kind == RawPointerEvent::Down) visible_ = false;
    const bool next = in.getKeyDown(Key::Next), previous = in.getKeyDown(Key::Previous);
    const bool press = in.getKeyDown(Key::Press);
    Vec2 dir{0, 0};
    if (in.getKeyDown(Key::Left)) dir = {-1, 0};
    if (in.getKeyDown(Key::Right)) dir = {1, 0};
    if (in.getKeyDown(Key::Up)) dir = {0, 1};
    if (in.getKeyDown(Key::Down)) dir = {0, -1};
    const bool key = next || previous || press || dir.x != 0 || dir.y != 0;
    if (!key && !visible_) {
        if (!bands_.empty() && bands_[0]->object().activeSelf()) hide();
        return;
    }
    const std::vector<FocusItem> items = focusItems(engine);
    if (items.empty()) {
        // Nothing to press for now (a fade covers the screen): the ring waits for the next screen.
        for (Image* b : bands_) b->object().setActive(false);
        return;
    }
    const int n = int(items.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (items[size_t(i)].owner == owner_ && items[size_t(i)].index == index_) at = i;
    const bool wasVisible = visible_;
    if (at < 0) {
        // Nothing focused yet, or it went with its screen: the first of this one (the last for
        // Shift+Tab). A key that finds no ring only shows it.
        at = previous && !next ? n - 1 : 0;
    } else if (wasVisible) {
        if (next) at = (at + 1) % n;
        if (previous) at = (at + n - 1) % n;
        if (dir.x != 0 || dir.y != 0)
            if (int to = nearestToward(items, at, dir); to >= 0) at = to;
    }
    visible_ = true;
    owner_ = items[size_t(at)].owner;
    index_ = items[size_t(at)].index;
    place(items[size_t(at)]);
    if (press && wasVisible && items[size_t(at)].press) items[size_t(at)].press();
}

}  // namespace cb
