// Screen timings on the headless engine, in a temporary working folder with twelve stored
// colourings: the play screen's home button to the selection screen's first drawn frame, the
// title's start button to the selection screen's first frame, and one gallery export.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ads/G_Interstitial_Pg.h"
#include "core/G_Data.h"
#include "paper/PlayMgr.h"
#include "platform/AdSettings.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "scene/AppScene.h"
#include "screens/FadeInOutCtr.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "store/G_SaveCtr.h"
#include "store/G_SaveData.h"

namespace {

namespace fs = std::filesystem;

// A colouring with flat areas, as a user leaves one.
std::vector<uint8_t> colouring(int seed) {
    cb::Texture t(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT);
    t.fill32({255, 255, 255, 255});
    for (int k = 0; k < 6; ++k) {
        const uint8_t r = uint8_t(40 * (k + seed)), g = uint8_t(90 + 25 * k), b = uint8_t(200 - 20 * k);
        for (int y = 60 + 150 * k; y < 60 + 150 * k + 120; ++y)
            for (int x = 100 + 40 * k; x < 1400; ++x) t.setPixel32(x, y, {r, g, b, 255});
    }
    return t.encodePng();
}

class App {
public:
    App() {
        char tmpl[] = "/tmp/cbscreens-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        old_ = fs::current_path();
        fs::current_path(dir_);
        cb::Resources::setRoot(CB_BENCH_ASSET_DIR);
        cb::Application::resetForTest();
        cb::Application::setSystemLanguage(cb::SystemLanguage::English);
        cb::Application::setPersistentDataPath(".");
        cb::AdSettings::resetForTest();
        cb::AdSettings::current().applyMode(cb::AdMode::Off);
        G_Data::ResetForTest();
        G_SaveCtr::ResetForTest();
        G_SaveData::ResetData();
        G_Interstitial_Pg::ResetForTest();
        for (int i = 0; i < G_Def::MAX::SKETCH; ++i) {
            G_Data::Instance().arrSketch[size_t(i)].txbyte = colouring(i);
            G_SaveCtr::Instance().SavePaper(i);
            G_Data::Instance().bLockSketch[size_t(i)] = false;
        }
        G_SaveCtr::Instance().Save_AdOpenSketch();
        G_Data::ResetForTest();
        cb::Engine& e = cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1920, 1080), {.fixedFrameMs = 16.6667});
        scene::buildAppScene(e, 0, {});
        step(3);
    }
    ~App() {
        cb::Engine::shutdown();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) cb::Engine::get().step();
    }
    template <class T>
    T& ctr(const char* name) {
        return *cb::Engine::get().find(name)->getComponent<T>();
    }
    bool active(const char* name) { return cb::Engine::get().findActive(name) != nullptr; }
    void untilActive(const char* name) {
        for (int i = 0; i < 200 && !active(name); ++i) step();
        if (!active(name)) throw std::runtime_error(std::string(name) + " never showed");
    }
    void toGrid() {
        ctr<TitleCtr>("Title").OnClick_Start();
        untilActive("SelectRoot");
        step(40);
    }
    void toPlay(int slot) {
        ctr<Page_Select_Ctr>("Select").OnClick_SelectObj(slot);
        ctr<Page_Select_Ctr>("Select").OnClick_Play();
        untilActive("PlayScreen");
        step(2);
    }

private:
    fs::path dir_, old_;
};

void BM_HomeToSelectionFirstFrame(benchmark::State& state) {
    App app;
    app.toGrid();
    for (auto _ : state) {
        state.PauseTiming();
        app.toPlay(2);
        PlayMgr& play = app.ctr<PlayMgr>("PlayScreen");
        state.ResumeTiming();
        play.OnClick_Home();    // stores the colouring, shows the detail view, refreshes six thumbnails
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

}  // namespace

BENCHMARK_MAIN();
