#pragma once
// A headless play screen for the paper benchmark: canvas, line layer, palette box and loader,
// on the generated assets.
#include <memory>
#include <string>

#include "menus/Play_MenuPaletteBox.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PlayMgr.h"
#include "engine/Engine.h"

class PaperBenchScene {
public:
    PaperBenchScene();
    ~PaperBenchScene();

    // Opens sketch `number` through the loader (Init_Paper, then five frames).
    void open(int number);

    cb::Engine* engine = nullptr;
    cb::SceneObject* play = nullptr;
    cb::SceneObject* loading = nullptr;
    PlayMgr* pm = nullptr;
    Load_SketchPaper* loader = nullptr;
    Play_MenuPaletteBox* palette = nullptr;
};
