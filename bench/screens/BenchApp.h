#pragma once
// The whole app for the screen benchmarks, in a temporary working folder with twelve stored,
// unlocked colourings, adverts off, English.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/G_Interstitial_Pg.h"
#include "core/G_Data.h"
#include "paper/PlayMgr.h"
#include "services/AdSettings.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "scene/AppScene.h"
#include "support/AppGlobals.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "store/G_SaveCtr.h"
#include "store/G_SaveData.h"
#include "testing/HeadlessBackend.h"

namespace benchapp {

namespace fs = std::filesystem;

// A colouring with flat areas, as a user leaves one.
inline std::vector<uint8_t> colouring(int seed) {
    cb::Texture t(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT);
    t.fill32({255, 255, 255, 255});
    for (int k = 0; k < 6; ++k) {
        // Red wraps modulo 256 once k + seed reaches 7 (280 becomes 24), which varies the
        // sketches; green and blue stay within 90 to 215 and 100 to 200.
        const uint8_t r = uint8_t(40 * (k + seed)), g = uint8_t(90 + 25 * k), b = uint8_t(200 - 20 * k);
        for (int y = 60 + 150 * k; y < 60 + 150 * k + 120; ++y)
            for (int x = 100 + 40 * k; x < 1400; ++x) t.setPixel32(x, y, {r, g, b, 255});
    }
    return t.encodePng();
}

class App {
public:
    // On the headless backend unless given another; `unlocked`: every sketch open (else the nine
    // locked ones keep their padlocks).
    explicit App(std::unique_ptr<cb::Backend> backend = nullptr, bool unlocked = true) {
        char tmpl[] = "/tmp/cbscreens-bench-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        old_ = fs::current_path();
        fs::current_path(dir_);
        cb::Resources::setRoot(CB_BENCH_ASSET_DIR);
        cbtest::resetAppGlobals(cb::SystemLanguage::English);
        for (int i = 0; i < G_Def::MAX::SKETCH; ++i) {
            G_Data::Instance().arrSketch[size_t(i)].txbyte = colouring(i);
            G_SaveCtr::Instance().SavePaper(i);
            if (unlocked) G_Data::Instance().bLockSketch[size_t(i)] = false;
        }
        G_SaveCtr::Instance().Save_AdOpenSketch();
        G_Data::ResetForTest();
        cb::Engine& e =
            cb::Engine::create(backend ? std::move(backend) : std::make_unique<cb::HeadlessBackend>(1920, 1080),
                               {.fixedFrameMs = 16.6667});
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

}  // namespace benchapp
