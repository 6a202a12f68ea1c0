#include "menus/Play_MenuPaletteBox.h"

#include <algorithm>
#include <cmath>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "core/Strings.h"
#include "engine/Wiring.h"
#include "render/Camera.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "render/Resources.h"
#include "sound/SoundMgr.h"

namespace {

std::string twoDigits(int n) { return (n <= 9 ? "0" : "") + std::to_string(n); }

// A colour's everyday name in the device language, from its hue, lightness and saturation: what a
// screen reader says for its chip.
std::string colourName(cb::Color c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float light = (mx + mn) / 2, chroma = mx - mn;
    if (chroma < 0.12f) {
        if (light < 0.15f) return Strings::Get(TextId::SayBlack);
        if (light > 0.9f) return Strings::Get(TextId::SayWhite);
        return Strings::Get(light < 0.5f ? TextId::SayDarkGrey : TextId::SayGrey);
    }
    float hue = 0;  // degrees
    if (mx == c.r)
        hue = 60 * std::fmod((c.g - c.b) / chroma + 6, 6.0f);
    else if (mx == c.g)
        hue = 60 * ((c.b - c.r) / chroma + 2);
    else
        hue = 60 * ((c.r - c.g) / chroma + 4);
    TextId hueName;
    if (hue < 15 || hue >= 340)
        hueName = TextId::SayRed;
    else if (hue < 45)
        hueName = light < 0.45f ? TextId::SayBrown : TextId::SayOrange;
    else if (hue < 68)
        hueName = TextId::SayYellow;
    else if (hue < 100)
        hueName = TextId::SayYellowGreen;
    else if (hue < 160)
        hueName = TextId::SayGreen;
    else if (hue < 200)
        hueName = TextId::SayTurquoise;
    else if (hue < 255)
        hueName = TextId::SayBlue;
    else if (hue < 290)
        hueName = TextId::SayPurple;
    else
        hueName = TextId::SayPink;
    std::string name = Strings::Get(hueName);
    if (light > 0.75f) return Strings::Format(TextId::SayLightColour, {name});
    if (light < 0.3f && hueName != TextId::SayBrown) return Strings::Format(TextId::SayDarkColour, {name});
    return name;
}

void check(const Play_MenuPaletteBox& b) {
    cb::requireWired("Play_MenuPaletteBox", {{"goType01", b.goType01},
                                             {"goType02", b.goType02},
                                             {"goColorRing", b.goColorRing},
                                             {"goPatternRing", b.goPatternRing}});
}

}  // namespace

void Play_MenuPaletteBox::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

std::string Play_MenuPaletteBox::PatternPaperPath(int nPattern) {
    return "menu/palette/texture_paper/" + twoDigits(nPattern + 4);
}

void Play_MenuPaletteBox::onCreate() {
    if (!built_) BuildColorTable();
}

void Play_MenuPaletteBox::BuildColorTable() {
    check(*this);
    built_ = true;
    // The wheel's picture, as the wheel view shows it (none: every colour is clear).
    auto* img = goType01->getComponent<cb::Image>();
    txType01 = img && img->sprite() ? img->sprite()->texture : nullptr;
    ColorTable.assign(MAX_COLOR, cb::Color::clear());
    if (txType01)
        for (int k = 0; k < MAX_COLOR; ++k)
            ColorTable[size_t(k)] = txType01->getPixel(kSamplePos[size_t(k)][0], kSamplePos[size_t(k)][1]);
    try {
        txSelectPatten = cb::Resources::loadTexture(PatternPaperPath(1));
    } catch (const cb::ResourceError&) {
        txSelectPatten = nullptr;
    }
}

void Play_MenuPaletteBox::onEnable() {
    const bool pattern = G_Data::Instance().eSelectTool == G_Def::TOOLS::PATTERN;
    goType01->setActive(!pattern);
    goType02->setActive(pattern);
    PlaceRings();
}

void Play_MenuPaletteBox::PlaceRings() {
    const G_Data& data = G_Data::Instance();
    {
        const int n = data.nSelectColor;
        const bool known = txType01 && n >= 1 && n <= MAX_COLOR;
        goColorRing->setActive(known);
        if (known) {
            const auto& s = kSamplePos[size_t(n - 1)];
            goColorRing->transform().setLocalPosition(
                {float(s[0] - txType01->width() / 2), float(s[1] - txType01->height() / 2), 0});
        }
    }
    {
        const int n = data.nSelectPattern;
        const bool known = n >= 1 && n <= 16;
        goPatternRing->setActive(known);
        if (known) {
            const cb::Vec2 size = goType02->transform().rectSize();
            const int col = (n - 1) % 4, rowFromTop = (n - 1) / 4;
            goPatternRing->transform().setLocalPosition({(float(col) + 0.5f) * size.x / 4 - size.x / 2,
                                                         size.y / 2 - (float(rowFromTop) + 0.5f) * size.y / 4, 0});
        }
    }
}

int Play_MenuPaletteBox::ColorNumberNear(int x, int y) {
    if (!txType01) return 0;
    const int w = txType01->width(), h = txType01->height();
    if (x < 0 || x >= w || y < 0 || y >= h) return 0;
    auto numberAt = [&](int px, int py) {
        const cb::Color c = txType01->getPixel(px, py);
        return c.a != 0 ? Check_ColorNumber(c) : 0;
    };
    if (int n = numberAt(x, y)) return n;
    // Within reach, the nearest pixel of a chip; at equal distance the first in row order.
    int best = 0, bestD2 = kChipReach * kChipReach + 1;
    for (int dy = -kChipReach; dy <= kChipReach; ++dy)
        for (int dx = -kChipReach; dx <= kChipReach; ++dx) {
            const int d2 = dx * dx + dy * dy, px = x + dx, py = y + dy;
            if (d2 >= bestD2 || px < 0 || px >= w || py < 0 || py >= h) continue;
            if (int n = numberAt(px, py)) {
                best = n;
                bestD2 = d2;
            }
        }
    return best;
}

// Colours count from 1 to 38. Number 0 or one above 38 makes at() throw std::out_of_range.
cb::Color Play_MenuPaletteBox::GetPalettColor(int _nNum) {
    if (!built_) BuildColorTable();
    return ColorTable.at(size_t(_nNum - 1));
}

// Returns the lowest matching number, or 0 when no entry is close enough.
int Play_MenuPaletteBox::Check_ColorNumber(const cb::Color& clr) {
    if (!built_) BuildColorTable();
    for (size_t i = 0; i < ColorTable.size(); ++i)
        if (ColorTable[i].approx(clr)) return int(i) + 1;
    return 0;
}

void Play_MenuPaletteBox::playClick() {
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
}

void Play_MenuPaletteBox::closeBox() {
    object().setActive(false);
    if (auto* parent = object().parent()) parent->setActive(false);
}

void Play_MenuPaletteBox::OnClick_Type01_Color() {
    if (!built_) BuildColorTable();
    if (txType01) {
        const cb::Vec3 p = G_Function::Instance().GetMousePos();
        const cb::Vec3 o = goType01->transform().position();
        const int w = txType01->width(), h = txType01->height();
        const int x = int(p.x - o.x) + int(float(w) * 0.5f);
        const int y = int(p.y - o.y) + int(float(h) * 0.5f);
        if (int n = ColorNumberNear(x, y); n != 0) {
            G_Data::Instance().nSelectColor = n;
            closeBox();
        }
    }
    playClick();
}

void Play_MenuPaletteBox::OnClick_Type02_Pattern() {
    const cb::Vec3 p = G_Function::Instance().GetMousePos();
    const cb::Vec3 o = goType02->transform().position();
    const cb::Vec2 size = goType02->transform().rectSize();
    const float W = size.x, H = size.y;
    const int x = int(p.x - o.x) + int(W * 0.5f);
    const int y = int(p.y - o.y) + int(H * 0.5f);
    const int cellW = int(W * 0.25f), cellH = int(H * 0.25f);
    if (x >= 0 && y >= 0 && W > float(x) && H > float(y) && cellW > 0 && cellH > 0) {
        // A leftover strip at the right or top edge belongs to the last column or row.
        const int column = std::min(x / cellW, 3), row = std::min(y / cellH, 3);
        selectPattern(column - 4 * row + 13);
    }
    playClick();
}

void Play_MenuPaletteBox::selectPattern(int n) {
    G_Data::Instance().nSelectPattern = n;
    try {
        txSelectPatten = cb::Resources::loadTexture(PatternPaperPath(n));
    } catch (const cb::ResourceError&) {
        txSelectPatten = nullptr;
    }
    closeBox();
}

void Play_MenuPaletteBox::PickColor(int n) {
    if (n < 1 || n > MAX_COLOR) return;
    G_Data::Instance().nSelectColor = n;
    closeBox();
    playClick();
}

void Play_MenuPaletteBox::PickPattern(int n) {
    if (n < 1 || n > 16) return;
    selectPattern(n);
    playClick();
}

void Play_MenuPaletteBox::focusItems(cb::Engine& engine, std::vector<cb::FocusItem>& out) {
    if (!isLive()) return;
    const cb::Camera& cam = engine.camera();
    auto add = [&](int index, cb::Vec2 centre, cb::Vec2 size, std::function<void()> press, std::string label,
                   bool selected) {
        const cb::Vec3 a = cam.worldToScreen({centre.x - size.x / 2, centre.y - size.y / 2, 0});
        const cb::Vec3 b = cam.worldToScreen({centre.x + size.x / 2, centre.y + size.y / 2, 0});
        cb::FocusItem item{this,
                           index,
                           std::min(a.x, b.x),
                           std::min(a.y, b.y),
                           std::max(a.x, b.x),
                           std::max(a.y, b.y),
                           std::move(press)};
        item.label = std::move(label);
        item.selected = selected;
        out.push_back(std::move(item));
    };
    const G_Data& data = G_Data::Instance();
    if (goType01->activeInHierarchy() && txType01) {
        const cb::Vec3 o = goType01->transform().position();
        for (int k = 1; k <= MAX_COLOR; ++k) {
            const auto& s = kSamplePos[size_t(k - 1)];
            const cb::Vec2 c{o.x + float(s[0] - txType01->width() / 2), o.y + float(s[1] - txType01->height() / 2)};
            add(
                k, c, {kChipFocusSize, kChipFocusSize}, [this, k] { PickColor(k); },
                Strings::Format(TextId::SayColourChip,
                                {colourName(GetPalettColor(k)), std::to_string(k), std::to_string(MAX_COLOR)}),
                data.nSelectColor == k);
        }
    }
    if (goType02->activeInHierarchy()) {
        const cb::Vec3 o = goType02->transform().position();
        const cb::Vec2 size = goType02->transform().rectSize();
        for (int n = 1; n <= 16; ++n) {
            const int col = (n - 1) % 4, rowFromTop = (n - 1) / 4;
            const cb::Vec2 c{o.x + (float(col) + 0.5f) * size.x / 4 - size.x / 2,
                             o.y + size.y / 2 - (float(rowFromTop) + 0.5f) * size.y / 4};
            add(
                100 + n, c, {size.x / 4 - 14, size.y / 4 - 14}, [this, n] { PickPattern(n); },
                Strings::Format(TextId::SayPatternChip, {std::to_string(n), "16"}), data.nSelectPattern == n);
        }
    }
}
