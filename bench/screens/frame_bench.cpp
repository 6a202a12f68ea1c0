// What a frame costs on the software renderer (the offscreen SDL backend, which draws as a window
// with SDL's software renderer does, without the copy to the screen): each screen at 1280 x 720
// and 1920 x 1080, the play screen at 1x, 1.8x and 3x zoom; a full redraw (what a frame cost
// before frames drew only their damage, and what a screen change or a resize still costs) and a
// typical frame (the title's and the selection screen's animations, a drag's stroke), measured
// up to the drawn frame that shows it.
//
// Run pinned to one core: taskset -c 3 build/bench/frame_bench
#include <benchmark/benchmark.h>

#include "BenchApp.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/PlayScene.h"
#include "base/AppState.h"

// The same source measures the engine before frames drew only their damage: there every render
// was a full redraw and offscreen frames drew only when asked.
#if __has_include("platform/DamageTracker.h")
#define CB_DAMAGE 1
#else
#define CB_DAMAGE 0
#endif

namespace {

using benchapp::App;

enum Screen { Title, Selection, Play };

std::unique_ptr<cb::Backend> softwareBackend(int w, int h) {
#if CB_DAMAGE
    return cb::createSdlBackend({.offscreen = true, .width = w, .height = h, .drawEveryFrame = true});
#else
    return cb::createSdlBackend({.offscreen = true, .width = w, .height = h});
#endif
}

// One frame as a window runs it: the update, then the drawing of what changed.
void frame() {
    cb::Engine::get().step();
#if !CB_DAMAGE
    cb::Engine::get().render();
#endif
}

void fullRedraw() {
#if CB_DAMAGE
    cb::Engine::get().redrawAll();
#endif
    cb::Engine::get().render();
}

// Window pixels the last frame repainted (the pieces the backend was given).
int64_t damagedPixels() {
#if CB_DAMAGE
    const cb::Damage& d = cb::Engine::get().lastDamage();
    const cb::Camera& c = cb::Engine::get().camera();
    int64_t n = 0;
    cb::forEachDamagedTile(d, c.screenWidth(), c.screenHeight(),
                           [&](cb::IntRect piece) { n += int64_t(piece.w) * piece.h; });
    return n;
#else
    const cb::Camera& c = cb::Engine::get().camera();
    return int64_t(c.screenWidth()) * c.screenHeight();
#endif
}

void report(benchmark::State& state, int64_t damaged) {
    const cb::Camera& c = cb::Engine::get().camera();
    state.counters["repainted_share"] = double(damaged) / double(std::max<int64_t>(1, state.iterations())) /
                                        (double(c.screenWidth()) * c.screenHeight());
}

PlayMgr& play() { return *cb::Engine::get().find("PlayScreen")->getComponent<PlayMgr>(); }

void openScreen(App& app, Screen s, float zoom) {
    if (s == Title) {
        app.step(60);  // the entrances settle; the start button bobs on
        return;
    }
    app.toGrid();
    if (s == Selection) return;
    app.toPlay(0);
    app.step(10);
    PlayMgr& play = app.ctr<PlayMgr>("PlayScreen");
    play.riPaper->transform().setLocalScale({zoom, zoom, 1});
    play.riLine->transform().setLocalScale({zoom, zoom, 1});
    play.CheckOver_PaperPos();
    app.step(2);
}

void BM_FullRedraw(benchmark::State& state, Screen s, float zoom) {
    App app(softwareBackend(int(state.range(0)), int(state.range(1))));
    openScreen(app, s, zoom);
    fullRedraw();
    for (auto _ : state) fullRedraw();
}

// The title bobs its start button, the selection screen breathes its locks: a frame of each (and
// of the play screen, where nothing moves).
void BM_AnimatedFrame(benchmark::State& state, Screen s) {
    App app(softwareBackend(int(state.range(0)), int(state.range(1))), /*unlocked=*/false);
    openScreen(app, s, 1);
    fullRedraw();
    int64_t damaged = 0;
    for (auto _ : state) {
        frame();
        damaged += damagedPixels();
    }
    report(state, damaged);
}

// A crayon stroke across the paper, one finger move per frame, each frame drawn: what a user
// waits for between moving the finger and seeing the stroke.
void BM_DragFrame(benchmark::State& state, float zoom) {
    App app(softwareBackend(int(state.range(0)), int(state.range(1))));
    openScreen(app, Play, zoom);
    G_Data::Instance().eSelectTool = G_Def::TOOLS::CRAYON;
    cb::Engine& e = cb::Engine::get();
    // A stretch of paper inside one colourable region (white in the region map), 160 x 40 pixels.
    auto map = cb::Resources::loadTexture(Page_Select_Ctr::SketchLinePath(1).replace(12, 1, "a"));
    cb::Vec2 start{-1, -1};
    for (int y = 400; y < map->height() - 40 && start.x < 0; y += 9)
        for (int x = 500; x < map->width() - 170 && start.x < 0; x += 9) {
            bool white = true;
            for (int dy = 0; dy <= 40 && white; dy += 4)
                for (int dx = 0; dx <= 160 && white; dx += 4) white = map->getPixel32(x + dx, y + dy).r == 255;
            if (white) start = {float(x), float(y)};
        }
    if (start.x < 0) throw std::runtime_error("no open region in sketch 1");
    // Paper pixel -> window pixel, through the paper's transform (zoom and pan included).
    auto screenOf = [&](float px, float py) {
        const cb::Vec2 w = play().riPaper->transform().transformPoint({px - 806.5f + 0.5f, py - 521.0f + 0.5f});
        const cb::Vec3 p = e.camera().worldToScreen({w.x, w.y, 0});
        return cb::Vec2{p.x, p.y};
    };
    fullRedraw();
    const int uploadsBefore = play().txPaper->uploadCount();
    int64_t damaged = 0;
    int i = 0;
    const int strokeSteps = 120;
    for (auto _ : state) {
        const int k = i % (2 * strokeSteps);
        // Each sweep in another colour, so every frame paints new pixels.
        G_Data::Instance().nSelectColor = 1 + (i / strokeSteps) % 38;
        const float t = float(k < strokeSteps ? k : 2 * strokeSteps - k) / strokeSteps;
        const cb::Vec2 at = screenOf(start.x + 10 + 140 * t, start.y + 20 + 12 * std::sin(t * 6));
        if (i == 0)
            e.input().fingerDown(0, at);
        else
            e.input().fingerMove(0, at);
        frame();
        damaged += damagedPixels();
        ++i;
    }
    report(state, damaged);
    // Every frame of the stroke painted and uploaded the paper: it shows in that frame.
    state.counters["paper_uploads_per_frame"] =
        double(play().txPaper->uploadCount() - uploadsBefore) / double(std::max<int64_t>(1, state.iterations()));
    e.input().fingerUp(0, screenOf(start.x, start.y));
    frame();
}

#define SIZES ->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->MinTime(1.0)
BENCHMARK_CAPTURE(BM_FullRedraw, title, Title, 1.0f) SIZES;
BENCHMARK_CAPTURE(BM_FullRedraw, selection, Selection, 1.0f) SIZES;
BENCHMARK_CAPTURE(BM_FullRedraw, play_1x, Play, 1.0f) SIZES;
BENCHMARK_CAPTURE(BM_FullRedraw, play_1_8x, Play, 1.8f) SIZES;
BENCHMARK_CAPTURE(BM_FullRedraw, play_3x, Play, 3.0f) SIZES;
BENCHMARK_CAPTURE(BM_AnimatedFrame, title, Title) SIZES;
BENCHMARK_CAPTURE(BM_AnimatedFrame, selection, Selection) SIZES;
// Nothing moves: what a frame costs that a timer keeps running (a balloon's two seconds) while
// nothing on screen changes.
BENCHMARK_CAPTURE(BM_AnimatedFrame, play_untouched, Play) SIZES;
BENCHMARK_CAPTURE(BM_DragFrame, play_1x, 1.0f) SIZES;
BENCHMARK_CAPTURE(BM_DragFrame, play_1_8x, 1.8f) SIZES;
BENCHMARK_CAPTURE(BM_DragFrame, play_3x, 3.0f) SIZES;

}  // namespace

// What the app keeps, for the whole run of the benchmarks.
static cb::AppState gState;

BENCHMARK_MAIN();
