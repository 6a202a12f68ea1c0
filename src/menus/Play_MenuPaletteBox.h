#pragma once
// The palette popup's box: a colour wheel and a 4 x 4 grid of pattern swatches.
//
// The colour table is sampled from the wheel picture itself at 38 fixed positions, so picture and
// table always agree. A press on the wheel picks the colour under the finger, a press on the grid
// the pattern of its cell; a successful pick closes the box and its popup.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "ui/KeyboardFocus.h"
#include "base/Math.h"
#include "engine/SceneObject.h"
#include "render/Texture.h"
#include "paper/PlayLinks.h"

// What the scene builder hands the palette box, all of it required.
struct PlayMenuPaletteLinks {
    cb::SceneObject* goType01 = nullptr;  // the wheel view; its image's sprite is the wheel picture
    cb::SceneObject* goType02 = nullptr;  // the pattern-grid view; its rectangle is the grid
    // The marks of the current colour and pattern (children of the two views), laid on the chosen
    // chip and cell each time the box opens.
    cb::SceneObject* goColorRing = nullptr;
    cb::SceneObject* goPatternRing = nullptr;
};

class Play_MenuPaletteBox : public cb::Component,
                            public PaperPalette,
                            public cb::FocusProvider,
                            public PlayMenuPaletteLinks {
public:
    static constexpr int MAX_COLOR = 38;
    // Sample positions in the wheel picture (origin bottom-left, y up); entry k-1 is colour k.
    static constexpr std::array<std::array<int, 2>, MAX_COLOR> kSamplePos = {{
        {336, 565}, {380, 644}, {460, 683}, {557, 687}, {642, 645}, {698, 558}, {704, 465}, {639, 390},
        {573, 341}, {469, 340}, {390, 397}, {333, 467}, {204, 602}, {285, 736}, {427, 833}, {586, 823},
        {746, 744}, {823, 573}, {828, 431}, {751, 290}, {579, 206}, {425, 204}, {282, 279}, {203, 447},
        {84, 630},  {201, 831}, {395, 944}, {631, 950}, {834, 834}, {954, 635}, {955, 402}, {841, 198},
        {635, 81},  {407, 86},  {190, 204}, {77, 398},  {515, 559}, {515, 476},
    }};

    using Links = PlayMenuPaletteLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (the colour table's
    // making checks again, for a box that was never wired).
    void Wire(const Links& links);
    // How far from a press a colour chip is still taken, in wheel pixels: a press in the thin
    // transparent gap between two chips (6 pixels) takes the nearer one.
    static constexpr int kChipReach = 6;

    cb::TexturePtr txType01;
    cb::TexturePtr txSelectPatten;
    std::vector<cb::Color> ColorTable;

    // "menu/palette/texture_paper/" + two digits of pattern + 4.
    static std::string PatternPaperPath(int nPattern);

    void onCreate() override;
    void onEnable() override;

    // Builds the colour table from the wheel picture and loads pattern 1's paper. Runs on
    // creation; the first colour request runs it when the box has not been created yet (its
    // popup starts hidden, and hidden objects are created only when first shown).
    void BuildColorTable();
    cb::Color GetPalettColor(int _nNum) override;
    cb::TexturePtr GetPattern() const override { return txSelectPatten; }
    int Check_ColorNumber(const cb::Color& clr);

    // The colour number under wheel pixel (x, y), or of the nearest chip within kChipReach; 0
    // when none is that near (or the pixel is outside the picture).
    int ColorNumberNear(int x, int y);
    // Puts the marks on the current colour's chip and the current pattern's cell.
    void PlaceRings();

    void OnClick_Type01_Color();
    void OnClick_Type02_Pattern();
    // Picks colour n (1..38) or pattern n (1..16) as a press on its chip or cell does.
    void PickColor(int n);
    void PickPattern(int n);

    // The keyboard reaches the 38 chips of the wheel, or the 16 cells of the grid, one by one.
    static constexpr float kChipFocusSize = 72;  // world units round a chip's sample position
    void focusItems(cb::Engine& engine, std::vector<cb::FocusItem>& out) override;

private:
    void closeBox();
    void selectPattern(int n);
    static void playClick();
    bool built_ = false;
};
