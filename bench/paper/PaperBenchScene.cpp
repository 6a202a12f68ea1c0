#include "PaperBenchScene.h"

#include "core/G_Data.h"
#include "core/G_Def.h"
#include "engine/Backend.h"
#include "testing/HeadlessBackend.h"
#include "ui/RawImage.h"
#include "render/Resources.h"

PaperBenchScene::PaperBenchScene() {
    cb::Resources::setRoot(CB_BENCH_ASSET_DIR);
    engine = &cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1920, 1080), {.fixedFrameMs = 1000.0 / 60.0});
    play = &engine->createObject("Play");
    play->setActive(false);
    auto& paper = play->addChild("Paper");
    paper.transform().setSizeDelta({float(G_Def::SIZE::PAPER_WIDTH), float(G_Def::SIZE::PAPER_HEIGHT)});
    auto& line = play->addChild("LineArt");
    line.transform().setSizeDelta({float(G_Def::SIZE::PAPER_WIDTH), float(G_Def::SIZE::PAPER_HEIGHT)});
    pm = &play->addComponent<PlayMgr>();
    cb::SceneObject& paletteObj = play->addChild("Palette");
    palette = &paletteObj.addComponent<Play_MenuPaletteBox>();
    cb::SceneObject& wheel = paletteObj.addChild("Wheel");
    cb::SceneObject& grid = paletteObj.addChild("Grid");
    palette->Wire({.goType01 = &wheel,
                   .goType02 = &grid,
                   .goColorRing = &wheel.addChild("ColorRing"),
                   .goPatternRing = &grid.addChild("PatternRing")});
    cb::SceneObject& select = engine->createObject("Select");
    select.setActive(false);
    pm->Wire({.goSelectMenu = &select.addComponent<Home>().object(),
              .scPaletteBox = palette,
              .scPopups = &popups,
              .riPaper = &paper.addComponent<cb::RawImage>(),
              .riLine = &line.addComponent<cb::RawImage>()});
    loading = &engine->createObject("Loading");
    loading->setActive(false);
    loader = &loading->addComponent<Load_SketchPaper>();
    loader->Wire({.ImgBG = &loading->addChild("Background").addComponent<cb::Image>(),
                  .ImgProgress = &loading->addChild("Progress").addComponent<cb::Image>(),
                  .scPlayMgr = pm});
}

// The shutdown is a static call, not tied to this scene's pointer, so scenes must follow one
// another and not overlap.
PaperBenchScene::~PaperBenchScene() { cb::Engine::shutdown(); }

void PaperBenchScene::open(int number) {
    loading->setActive(true);
    loader->Init_Paper(number);
    // The loader labels the map in five bands, one per frame, and the fifth also sets up the
    // canvas; fewer steps would leave the sketch half loaded.
    for (int i = 0; i < 5; ++i) engine->step();
}
