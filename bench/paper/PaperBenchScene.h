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
    // The screens around the canvas as it sees them: a selection screen that is never gone home
    // to and popups of which none is ever open.
    class Home : public cb::Component, public PlayReturn {
    public:
        using PlayReturn::ReturnPage;
        void ReturnPage() override {}
    };
    class Popups : public PlayPopups {
    public:
        bool CloseOpenPopup() override { return false; }
    };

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
    Popups popups;
};
