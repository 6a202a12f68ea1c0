// The loading and play screens as scene data, headless: the --sketch start, the stable object
// names, the progress bar over five frames, and the bindings of the menu, the popup boxes, the
// zoom control, the clear box and the drawing area.
#include <gtest/gtest.h>

#include <algorithm>

#include "menus/Play_MenuCtr.h"
#include "menus/Play_MenuPaletteBox.h"
#include "menus/Play_MenuPopupCtr.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PlayMgr.h"
#include "scene/PlayScene.h"
#include "screens/AppTestSupport.h"
#include "sound/SoundMgr.h"
#include "testing/HeadlessBackend.h"

namespace {

class PlayScene : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        cb::Engine::shutdown();
        apptest::resetGlobals(cb::SystemLanguage::English);
        cb::Engine& e =
            cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1920, 1080), {.fixedFrameMs = 16.6667});
        scene::buildAppScene(e, 0, {.sketch = 4});
    }
    PlayMgr& play() { return ctr<PlayMgr>("PlayScreen"); }
    void openPlay() {
        step(6);
        ASSERT_TRUE(isActive("PlayScreen"));
        step();
    }
    // A paper pixel deep inside some region of the current sketch.
    cb::Vec2 regionPixel(int r = 12) {
        auto map = cb::Resources::loadTexture("sketch/0004/a");
        for (int y = 300; y < 900; y += 7)
            for (int x = 300; x < 1300; x += 7) {
                bool white = true;
                for (int d = -r; d <= r && white; d += 3)
                    white = map->getPixel32(x + d, y).r == 255 && map->getPixel32(x, y + d).r == 255;
                if (white) return {float(x), float(y)};
            }
        ADD_FAILURE() << "no open region";
        return {};
    }
    void tapPaper(cb::Vec2 px) {
        tapWorld({scene::kPaperCenterX - 806.5f + px.x + 0.5f, scene::kPaperCenterY - 521.0f + px.y + 0.5f});
    }
};

TEST_F(PlayScene, LoadingRunsFiveFramesThenShowsThePlayScreenWithItsNamedObjects) {
    auto& loader = ctr<Load_SketchPaper>("LoadingScreen");
    EXPECT_TRUE(isActive("LoadingScreen"));
    EXPECT_FALSE(isActive("PlayScreen"));
    EXPECT_EQ(loader.ImgProgress->fillAmount(), 0.0f);
    const std::string bg = loader.ImgBG->sprite()->name;
    EXPECT_TRUE(bg >= "Loading/01" && bg <= "Loading/05") << bg;
    for (int f = 1; f <= 4; ++f) {
        step();
        EXPECT_FLOAT_EQ(loader.ImgProgress->fillAmount(), 0.2f * float(f));
        EXPECT_FALSE(isActive("PlayScreen"));
    }
    step();
    EXPECT_FLOAT_EQ(loader.ImgProgress->fillAmount(), 1.0f);
    EXPECT_TRUE(isActive("PlayScreen"));
    EXPECT_FALSE(loader.ImgBG->sprite()) << "the loading picture is let go with the loading screen";
    EXPECT_FALSE(isActive("LoadingScreen"));
    EXPECT_EQ(play().nPaper, 4);
    EXPECT_GT(play().listPaperPart->size(), 20u);

    for (const char* name : {"PlayHome", "MenuTools", "MenuPalette", "MenuZoom", "MenuClear", "Paper", "LineArt"})
        EXPECT_TRUE(isActive(name)) << name;
    for (const char* name : {"Popup", "PopupClose", "ToolsBox", "Tool0", "Tool1", "Tool2", "Tool3", "Tool4", "Tool5",
                             "PaletteBox", "PaletteWheel", "PatternGrid", "ZoomBox", "ZoomIn", "ZoomOut", "ZoomReset",
                             "ClearBox", "PaperClearYes", "PaperClearNo"}) {
        cb::SceneObject* o = engine().find(name);
        EXPECT_NE(o, nullptr) << name;
        EXPECT_FALSE(o && o->activeInHierarchy()) << name << " starts hidden";
    }
    // The layers: one world unit per paper pixel, the line art above the paper.
    EXPECT_EQ(play().riPaper->transform().rectSize(), cb::Vec2(1613, 1042));
    EXPECT_EQ(play().riLine->transform().position(), play().riPaper->transform().position());
    EXPECT_EQ(play().riLine->texture()->name(), "sketch/0004/b");
    EXPECT_EQ(play().GetPaperByPoint({scene::kPaperCenterX, scene::kPaperCenterY}), cb::Vec2(806.5f, 521.0f));
    EXPECT_EQ(G_Data::Instance().scSoundMgr, engine().find("Sound")->getComponent<SoundMgr>());
}

TEST_F(PlayScene, HomeFromTheShortcutShowsTheDetailViewOfThatSketchOnItsPage) {
    // Sketch 8 is slot 1 of page 2: the whole app stands behind the shortcut.
    cb::Engine::shutdown();
    apptest::resetGlobals(cb::SystemLanguage::English);
    cb::Engine& e = cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1920, 1080), {.fixedFrameMs = 16.6667});
    scene::buildAppScene(e, 0, {.sketch = 8});
    EXPECT_FALSE(isActive("Title"));
    EXPECT_FALSE(isActive("Fade"));
    openPlay();
    EXPECT_EQ(play().nPaper, 8);
    tap("PlayHome");
    ASSERT_TRUE(isActive("SelectSketch"));
    EXPECT_FALSE(isActive("PlayScreen"));
    EXPECT_NE(active("DetailLine")->getComponent<cb::Image>()->sprite()->name.find("sketch/0008/b"), std::string::npos);
    auto& select = ctr<Page_Select_Ctr>("Select");
    EXPECT_EQ(active("DetailPaper")->getComponent<cb::Image>()->sprite()->texture, select.txDetail);
    tap("DetailHome");
    ASSERT_TRUE(isActive("SelectRoot"));
    EXPECT_EQ(active("PageText")->getComponent<cb::Text>()->text(), "2 / 3");
}

TEST_F(PlayScene, MenuButtonsPickToolAndColourAndThePaperTakesPressesAndDrags) {
    openPlay();
    tap("MenuTools");
    EXPECT_TRUE(isActive("ToolsBox"));
    tap("Tool4");
    EXPECT_FALSE(isActive("Popup"));
    EXPECT_EQ(G_Data::Instance().eSelectTool, G_Def::TOOLS::PAINT);

    tap("MenuPalette");
    ASSERT_TRUE(isActive("PaletteWheel"));
    EXPECT_FALSE(isActive("PatternGrid"));
    cb::Vec3 w = engine().find("PaletteWheel")->transform().position();
    const auto& s = Play_MenuPaletteBox::kSamplePos[28];  // colour 29
    tapWorld({w.x + float(s[0]) - 515 + 0.5f, w.y + float(s[1]) - 515 + 0.5f});
    EXPECT_EQ(G_Data::Instance().nSelectColor, 29);
    EXPECT_FALSE(isActive("Popup"));
    step();
    EXPECT_EQ(ctr<Play_MenuCtr>("Menu").ImgTool->sprite()->name, "menu/tool/paint/29");

    const cb::Vec2 px = regionPixel();
    tapPaper(px);
    ASSERT_NE(play().cPickPart, nullptr) << "the press reached OnDrawing_Down";
    const cb::Rgba8 c29 = cb::toRgba8(play().scPaletteBox->GetPalettColor(29));
    EXPECT_EQ(play().txPaper->getPixel32(int(px.x), int(px.y)), c29);

    // A crayon drag paints along its path, beyond the press's own stamp.
    tap("MenuTools");
    tap("Tool0");
    play().DoClear_Paper();
    const cb::Vec2 q = regionPixel(60);
    cb::Vec3 a = engine().camera().worldToScreen(
        {scene::kPaperCenterX - 806.5f + q.x - 40, scene::kPaperCenterY - 521.0f + q.y + 0.5f});
    engine().input().fingerDown(0, {a.x, a.y});
    step();
    for (int k = 1; k <= 8; ++k) {
        engine().input().fingerMove(0, {a.x + 10.0f * float(k), a.y});
        step();
    }
    engine().input().fingerUp(0, {a.x + 80, a.y});
    step();
    EXPECT_EQ(play().txPaper->getPixel32(int(q.x) + 20, int(q.y)), c29) << "drags reach OnDrawing_Drag";
    EXPECT_EQ(play().txPaper->getPixel32(int(q.x) + 70, int(q.y)), (cb::Rgba8{255, 255, 255, 255}));
}

TEST_F(PlayScene, PatternToolOpensThePaletteOnTheGrid) {
    openPlay();
    tap("MenuTools");
    tap("Tool5");
    tap("MenuPalette");
    EXPECT_TRUE(isActive("PatternGrid"));
    EXPECT_FALSE(isActive("PaletteWheel"));
    cb::Vec3 g = engine().find("PatternGrid")->transform().position();
    tapWorld({g.x + 360 - 10, g.y - 360 + 10});  // bottom-right cell
    EXPECT_EQ(G_Data::Instance().nSelectPattern, 16);
    EXPECT_FALSE(isActive("Popup"));
    step();
    EXPECT_EQ(ctr<Play_MenuCtr>("Menu").ImgTool->sprite()->name, "menu/tool/pattern/16");
    EXPECT_EQ(G_Data::Instance().txBrush->name(), "menu/palette/texture/20");
}

TEST_F(PlayScene, ZoomControlStaysWithinOneToThreeAndResets) {
    openPlay();
    tap("MenuZoom");
    ASSERT_TRUE(isActive("ZoomBox"));
    auto scale = [&] { return play().riPaper->transform().localScale().x; };
    // Every button clicks, the zoom box's too (even where the scale is already at its limit).
    auto& backend = static_cast<cb::HeadlessBackend&>(engine().backend());
    auto clicks = [&] {
        int n = 0;
        for (auto& e : backend.recorder().events())
            if (e.what == "play" && e.clip == SoundMgr::kButtonClickPath) ++n;
        backend.recorder().clearEvents();
        return n;
    };
    clicks();
    for (int i = 0; i < 6; ++i) tap("ZoomIn");
    EXPECT_EQ(clicks(), 6);
    EXPECT_EQ(scale(), 3.0f);
    EXPECT_EQ(play().riLine->transform().localScale().x, 3.0f);
    tap("ZoomOut");
    EXPECT_EQ(scale(), 2.5f);
    tap("ZoomReset");
    EXPECT_EQ(scale(), 1.0f);
    for (int i = 0; i < 6; ++i) tap("ZoomOut");
    EXPECT_EQ(scale(), 1.0f);
    EXPECT_EQ(clicks(), 8);
    EXPECT_EQ(play().riPaper->transform().position(), engine().find("PaperArea")->transform().position());
    // Pressing the zoom menu button again closes the popup.
    tap("MenuZoom");
    EXPECT_FALSE(isActive("Popup"));
}

TEST_F(PlayScene, ClearBoxAnswers) {
    openPlay();
    play().txPaper->setPixel32(10, 10, {1, 2, 3, 255});
    tap("MenuClear");
    ASSERT_TRUE(isActive("ClearBox"));
    tap("PaperClearNo");
    EXPECT_FALSE(isActive("Popup"));
    EXPECT_EQ(play().txPaper->getPixel32(10, 10), (cb::Rgba8{1, 2, 3, 255}));
    tap("MenuClear");
    tap("PaperClearYes");
    EXPECT_FALSE(isActive("Popup"));
    EXPECT_EQ(play().txPaper->getPixel32(10, 10), (cb::Rgba8{255, 255, 255, 255}));
    // The close button and the dim both close the popup.
    tap("MenuTools");
    tap("PopupClose");
    EXPECT_FALSE(isActive("Popup"));
    tap("MenuTools");
    tapWorld({700, -400});
    EXPECT_FALSE(isActive("Popup"));
}

}  // namespace

namespace {

// The tool column's round buttons' pictures stay inside the panel's body, clear of its rim, and no
// two buttons' tap areas overlap (the tap areas are larger than the pictures, "<name>Art"). A round
// button's picture is a disk of radius 65 of its 150 pixels (the rest is its shadow); the panel's
// rim is the outer 30 of its 294 pixels across.
TEST_F(PlayScene, TheToolColumnsButtonsSitInsideThePanelAndApart) {
    openPlay();
    cb::Vec2 p[4];
    engine().find("MenuPanel")->transform().worldCorners(p);
    const float rim = (p[1].x - p[0].x) * 30.0f / 294.0f;
    const float left = p[0].x + rim, right = p[1].x - rim;
    struct Box {
        std::string name;
        float x0, x1, y0, y1;
    };
    std::vector<Box> boxes;
    for (const char* name : {"PlayHome", "PlayUndo", "PlayRedo", "MenuZoom", "PlayFinder"}) {
        cb::Vec2 c[4], art[4];
        engine().find(name)->transform().worldCorners(c);
        engine().find(std::string(name) + "Art")->transform().worldCorners(art);
        const float w = art[1].x - art[0].x, r = w * 65.0f / 150.0f, cx = (art[0].x + art[1].x) / 2;
        EXPECT_GE(cx - r, left) << name << " reaches over the panel's left rim";
        EXPECT_LE(cx + r, right) << name << " reaches over the panel's right rim";
        boxes.push_back({name, c[0].x, c[1].x, c[0].y, c[2].y});
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            EXPECT_FALSE(overlap) << a.name << " and " << b.name << " share tap area";
        }
}

}  // namespace

namespace {

struct WorldBox {
    float x0, x1, y0, y1;
};
WorldBox worldBox(cb::SceneObject& o) {
    cb::Vec2 c[4];
    o.transform().worldCorners(c);
    WorldBox b{c[0].x, c[0].x, c[0].y, c[0].y};
    for (auto& p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.x1 = std::max(b.x1, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// The glow behind the current tool stays on the tool box's white inside, whichever tool is
// current: the box's picture (1180 x 300) has its rim and shadow outside a white inside from 30 to
// 1150 across and from 26 to 266 down.
TEST_F(PlayScene, TheCurrentToolsGlowStaysOnTheToolBoxsWhiteInside) {
    openPlay();
    for (int t = 0; t < 6; ++t) {
        SCOPED_TRACE("tool " + std::to_string(t));
        tap("MenuTools");
        tap("Tool" + std::to_string(t));
        tap("MenuTools");
        ASSERT_TRUE(isActive("ToolsBox"));
        const WorldBox box = worldBox(*engine().find("ToolsBox"));
        const float kx = (box.x1 - box.x0) / 1180, ky = (box.y1 - box.y0) / 300;
        const WorldBox inside{box.x0 + 30 * kx, box.x1 - 30 * kx, box.y1 - 266 * ky, box.y1 - 26 * ky};
        const WorldBox mark = worldBox(*engine().find("ToolMark"));
        EXPECT_GE(mark.x0, inside.x0);
        EXPECT_LE(mark.x1, inside.x1);
        EXPECT_GE(mark.y0, inside.y0);
        EXPECT_LE(mark.y1, inside.y1);
        const WorldBox tool = worldBox(*engine().find("Tool" + std::to_string(t)));
        EXPECT_NEAR((mark.x0 + mark.x1) / 2, (tool.x0 + tool.x1) / 2, 0.5f) << "the glow is behind its tool";
        if (t > 0) {
            const WorldBox left = worldBox(*engine().find("Tool" + std::to_string(t - 1)));
            EXPECT_LE(left.x1, tool.x0) << "two tools share tap area";
        }
        tap("PopupClose");
    }
}

// The swatch beside the palette button stays inside its backing and rim for every tool and every
// pattern (the pattern swatches are larger pictures than the backing), while the stamp the
// tools paint with keeps its picture's own size.
TEST_F(PlayScene, TheSwatchFitsInsideItsRimForEveryToolAndPattern) {
    openPlay();
    G_Data& data = G_Data::Instance();
    const WorldBox back = worldBox(*engine().find("SwatchBack"));
    auto check = [&](const std::string& what) {
        SCOPED_TRACE(what);
        step();
        const WorldBox sw = worldBox(*engine().find("ColorSwatch"));
        EXPECT_GE(sw.x0, back.x0 - 0.01f);
        EXPECT_LE(sw.x1, back.x1 + 0.01f);
        EXPECT_GE(sw.y0, back.y0 - 0.01f);
        EXPECT_LE(sw.y1, back.y1 + 0.01f);
        EXPECT_EQ(data.txBrush, engine().find("ColorSwatch")->getComponent<cb::Image>()->sprite()->texture);
    };
    for (auto tool :
         {G_Def::TOOLS::CRAYON, G_Def::TOOLS::MARKER, G_Def::TOOLS::BRUSH, G_Def::TOOLS::ERASER, G_Def::TOOLS::PAINT}) {
        data.eSelectTool = tool;
        check("tool " + std::to_string(int(tool)));
    }
    data.eSelectTool = G_Def::TOOLS::PATTERN;
    for (int p = 1; p <= 16; ++p) {
        data.nSelectPattern = p;
        check("pattern " + std::to_string(p));
        EXPECT_EQ(data.txBrush->width(), 96) << "the pattern stamp keeps its size";
    }
    // Back to a small stamp: drawn at its own size again.
    data.eSelectTool = G_Def::TOOLS::CRAYON;
    step();
    EXPECT_EQ(engine().find("ColorSwatch")->transform().localScale().x, 1.0f);
}

}  // namespace
