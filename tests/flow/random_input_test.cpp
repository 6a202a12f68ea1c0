// Random fingers and keys on the whole app, as a child would press at everything: taps, drags,
// pinches, pans, two-finger taps, back, undo, redo, going to the background and back, over every
// screen the presses lead to (the simulated adverts on, in English and in Korean). Nothing may break the app, and whatever it stored
// must open again: every colouring decodes to a paper-sized picture and no undo history is set
// aside as damaged. Under the sanitizer build this also checks every step for memory faults.
//
// Fixed seeds; CB_RANDOM_INPUT_SEED=N replays one (the failing seed is in the trace).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "paper/PaperFiles.h"
#include "render/Texture.h"
#include "screens/AppTestSupport.h"
#include "store/HistoryCtr.h"

namespace {

namespace fs = std::filesystem;

class RandomInput : public apptest::AppFixture {
protected:
    static constexpr float kW = 1920, kH = 1080;

    // A fresh start with the simulated adverts on, short enough for random presses to get past.
    void startWithAdverts(cb::SystemLanguage lang) {
        if (cb::Engine::exists()) cb::Engine::shutdown();
        apptest::resetGlobals(lang);
        cb::AdSettings& ads = cb::AdSettings::current();
        ads.applyMode(cb::AdMode::Fill);
        ads.videoLengthMs = 1500;
        ads.interstitialLengthMs = 800;
        cb::Engine& e = cb::Engine::create(makeBackend(), engineOptions());
        scene::buildAppScene(e, 0, {});
        step(2);
    }

    // Runs `actions` random gestures; a gesture's fingers are always lifted before the next starts.
    void play(unsigned seed, int actions) {
        std::mt19937 rng(seed);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        auto count = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
        auto point = [&] { return cb::Vec2{uniform(0, kW - 1), uniform(0, kH - 1)}; };
        cb::Input& in = engine().input();
        for (int a = 0; a < actions; ++a) {
            const float k = uniform(0, 1);
            if (k < 0.45f) {  // a tap, sometimes held
                const cb::Vec2 p = point();
                in.fingerDown(0, p);
                step(count(1, 3));
                in.fingerUp(0, p);
            } else if (k < 0.65f) {  // a drag
                const cb::Vec2 p = point(), q = point();
                const int n = count(1, 20);
                in.fingerDown(0, p);
                step();
                for (int i = 1; i <= n; ++i) {
                    in.fingerMove(0, p + (q - p) * (float(i) / float(n)));
                    step();
                }
                in.fingerUp(0, q);
            } else if (k < 0.77f) {  // two fingers: a pinch or a pan, the second often a frame late
                const cb::Vec2 m = point(), to = k < 0.72f ? m : point();
                const float d0 = uniform(20, 400), d1 = k < 0.72f ? uniform(20, 900) : d0;
                const int n = count(1, 15);
                auto at = [&](float t, float side) {
                    const cb::Vec2 c = m + (to - m) * t;
                    return cb::Vec2{c.x + side * (d0 + (d1 - d0) * t) * 0.5f, c.y};
                };
                in.fingerDown(1, at(0, -1));
                if (count(0, 1)) step();
                in.fingerDown(2, at(0, 1));
                step();
                for (int i = 1; i <= n; ++i) {
                    in.fingerMove(1, at(float(i) / float(n), -1));
                    in.fingerMove(2, at(float(i) / float(n), 1));
                    step();
                }
                in.fingerUp(1, at(1, -1));
                in.fingerUp(2, at(1, 1));
            } else if (k < 0.80f) {  // a two-finger tap
                const cb::Vec2 m = point();
                in.fingerDown(1, {m.x - 60, m.y});
                in.fingerDown(2, {m.x + 60, m.y});
                step();
                in.fingerUp(1, {m.x - 60, m.y});
                in.fingerUp(2, {m.x + 60, m.y});
            } else if (k < 0.86f) {
                in.keyDown(k < 0.83f ? cb::Key::Undo : cb::Key::Redo);
            } else if (k < 0.875f) {
                in.keyDown(cb::Key::Back);
            } else if (k < 0.885f) {
                engine().setPaused(true);
                step(2);
                engine().setPaused(false);
            }
            step(count(1, k < 0.885f ? 4 : 40));
        }
    }
};

TEST_F(RandomInput, NoRunOfTouchesAndKeysBreaksTheAppOrWhatItStores) {
    std::vector<unsigned> seeds{1, 2, 3};
    if (const char* s = std::getenv("CB_RANDOM_INPUT_SEED")) seeds = {unsigned(std::strtoul(s, nullptr, 10))};
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (CB_RANDOM_INPUT_SEED replays it)");
        if (cb::Engine::exists()) cb::Engine::shutdown();
        fs::remove_all(work() / "SaveData");
        fs::remove_all(work() / "SaveSketch");
        startWithAdverts(seed % 2 ? cb::SystemLanguage::English : cb::SystemLanguage::Korean);
        play(seed, 1500);

        // A fresh start reads back everything stored.
        launch();
        G_SaveCtr::Instance().Load_File();
        const auto& sketches = G_Data::Instance().arrSketch;
        int stored = 0;
        for (size_t i = 0; i < sketches.size(); ++i) {
            if (!sketches[i].txbyte) continue;
            ++stored;
            cb::Texture paper(1613, 1042);
            std::string why;
            EXPECT_TRUE(PaperFiles::DecodeColouring(*sketches[i].txbyte, paper, why))
                << "sketch " << i + 1 << ": " << why;
            HistoryCtr::Instance().Open(int(i));
        }
        EXPECT_EQ(HistoryCtr::Instance().SetAsideCount(), 0) << "an undo history did not open";
        for (const auto& e : fs::directory_iterator(work() / "SaveData")) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".unreadable"), std::string::npos) << name;
            EXPECT_EQ(name.find(".bad"), std::string::npos) << name;
        }
        std::printf("seed %u: %d colourings stored\n", seed, stored);
    }
}

}  // namespace
