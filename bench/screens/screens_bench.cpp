// Screen timings on the headless engine, in a temporary working folder with twelve stored
// colourings: the play screen's home button to the selection screen's first drawn frame, the
// title's start button to the selection screen's first frame, and one gallery export; and what the
// browser's accessible mirror adds to a frame that drew: its walk of the screen's buttons with
// their names (a frame that drew nothing walks nothing).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "BenchApp.h"
#include "ui/Button.h"
#include "ui/KeyboardFocus.h"
#include "paper/PlayMgr.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "base/AppState.h"

namespace {

using benchapp::App;

void BM_HomeToSelectionFirstFrame(benchmark::State& state) {
    App app;
    app.toGrid();
    for (auto _ : state) {
        state.PauseTiming();
        app.toPlay(2);
        PlayMgr& play = app.ctr<PlayMgr>("PlayScreen");
        state.ResumeTiming();
        play.OnClick_Home();       // stores the colouring, shows the detail view, refreshes six thumbnails
        cb::Engine::get().step();  // the selection screen's first drawn frame
    }
}
BENCHMARK(BM_HomeToSelectionFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TitleToSelectionWithTwelveStored(benchmark::State& state) {
    // A fresh start each round, so the six thumbnails of page 1 are decoded from the files.
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<App>();
        state.ResumeTiming();
        app->ctr<TitleCtr>("Title").OnClick_Start();  // reads twelve sketch files and the lock file
        // The fade-out's frames, then the frame that shows the selection screen.
        while (!app->active("SelectRoot")) cb::Engine::get().step();
        cb::Engine::get().step();
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TitleToSelectionWithTwelveStored)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Export(benchmark::State& state) {
    App app;
    app.toGrid();
    Page_Select_Ctr& select = app.ctr<Page_Select_Ctr>("Select");
    select.OnClick_SelectObj(1);
    for (auto _ : state) select.OnClick_Save();
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(20);

// 0: the selection grid (six cards, two page arrows); 1: the play screen's column; 2: the palette
// open over it (its 38 chips too).
void openScreen(App& app, int screen) {
    app.toGrid();
    if (screen == 0) return;
    app.toPlay(0);
    if (screen == 2) {
        cb::Engine::get().findActive("MenuPalette")->getComponent<cb::Button>()->click();
        app.untilActive("PaletteBox");
        app.step(30);
    }
}

void BM_AccessibleMirrorWalk(benchmark::State& state) {
    App app;
    openScreen(app, int(state.range(0)));
    size_t n = 0;
    for (auto _ : state) n = cb::focusItems(cb::Engine::get(), true).size();
    state.counters["items"] = double(n);
}
BENCHMARK(BM_AccessibleMirrorWalk)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

// What the app keeps, for the whole run of the benchmarks.
static cb::AppState gState;

BENCHMARK_MAIN();
