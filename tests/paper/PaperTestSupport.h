#pragma once
// Helpers of the paper tests: region maps painted in the test, the loader's flood fill written out
// step by step as the reference the fast segmentation must agree with, and a headless play screen
// (canvas, line layer, palette box, loader) on a temporary asset folder and working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "library/SketchLibrary.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "core/G_Data.h"
#include "core/G_Def.h"
#include "menus/Play_MenuPaletteBox.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PlayMgr.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "engine/PointerRelay.h"
#include "ui/RawImage.h"
#include "render/Resources.h"
#include "scene/AppScene.h"
#include "store/G_SaveCtr.h"
#include "testing/HeadlessBackend.h"

namespace papertest {

namespace fs = std::filesystem;

// The screens around the canvas as it sees them: a selection screen to go home to, which counts
// the returns, and popups of which none is ever open.
class HomeScreen : public cb::Component, public PlayReturn {
public:
    int nReturns = 0;
    using PlayReturn::ReturnPage;
    void ReturnPage() override { ++nReturns; }
};
class NoPopups : public PlayPopups {
public:
    bool CloseOpenPopup() override { return false; }
};

constexpr int kW = G_Def::SIZE::PAPER_WIDTH;
constexpr int kH = G_Def::SIZE::PAPER_HEIGHT;
constexpr cb::Rgba8 kWhite{255, 255, 255, 255};
constexpr cb::Rgba8 kBlack{0, 0, 0, 255};

using TempDir = cbtest::TempDir;

using cbtest::writeFile;

// A region map: white everywhere, boundaries painted in black.
struct Map {
    int w, h;
    std::vector<cb::Rgba8> px;
    Map(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), kWhite) {}
    cb::Rgba8& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool white(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)] == kWhite; }
    void rect(int x0, int y0, int x1, int y1, cb::Rgba8 c = kBlack) {  // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) at(x, y) = c;
    }
    void hline(int y, cb::Rgba8 c = kBlack) { rect(0, y, w - 1, y, c); }
    void vline(int x, cb::Rgba8 c = kBlack) { rect(x, 0, x, h - 1, c); }
    cb::TexturePtr texture() const {
        auto t = std::make_shared<cb::Texture>(w, h);
        std::copy(px.begin(), px.end(), t->data());
        return t;
    }
};

// One region as the flood fill of the loader finds it.
struct RefRegion {
    int band;
    int left, bottom, width, height;
    std::vector<uint8_t> mask;  // width * height, 1 inside
};

// A plain reference of the loader's scan: points every `step` pixels band by band, a
// FIFO flood fill from every unvisited white scan point, neighbours queued up, right, down, left.
inline std::vector<RefRegion> referenceRegions(const Map& m, int step, const std::vector<int>& bounds) {
    std::vector<uint8_t> visited(m.px.size(), 0);
    std::vector<RefRegion> out;
    auto idx = [&](int x, int y) { return size_t(y) * size_t(m.w) + size_t(x); };
    int y = 0;
    for (size_t band = 0; band < bounds.size(); ++band) {
        for (; y < bounds[band]; y += step) {
            if (y >= m.h) continue;
            for (int x = 0; x < m.w; x += step) {
                if (visited[idx(x, y)] || !m.white(x, y)) continue;
                visited[idx(x, y)] = 1;
                std::vector<std::pair<int, int>> R{{x, y}};
                std::deque<std::pair<int, int>> Q;
                auto push = [&](int qx, int qy) {
                    if (qx >= 0 && qy >= 0 && qx < m.w && qy < m.h && !visited[idx(qx, qy)]) Q.push_back({qx, qy});
                };
                Q.push_back({x, y + 1});
                Q.push_back({x + 1, y});
                Q.push_back({x, y - 1});
                Q.push_back({x - 1, y});
                while (!Q.empty()) {
                    auto [px, py] = Q.front();
                    Q.pop_front();
                    if (px < 0 || py < 0 || px >= m.w || py >= m.h || visited[idx(px, py)]) continue;
                    visited[idx(px, py)] = 1;
                    if (!m.white(px, py)) continue;
                    R.push_back({px, py});
                    push(px, py + 1);
                    push(px + 1, py);
                    push(px, py - 1);
                    push(px - 1, py);
                }
                int l = m.w, r = -1, b = m.h, t = -1;
                for (auto [qx, qy] : R) {
                    l = std::min(l, qx), r = std::max(r, qx), b = std::min(b, qy), t = std::max(t, qy);
                }
                RefRegion reg{int(band), l, b, r - l + 1, t - b + 1, {}};
                reg.mask.assign(size_t(reg.width) * size_t(reg.height), 0);
                for (auto [qx, qy] : R) reg.mask[size_t(qy - b) * size_t(reg.width) + size_t(qx - l)] = 1;
                out.push_back(std::move(reg));
            }
        }
    }
    return out;
}

// Compares a region list with the reference: same count, order, boxes and masks.
inline ::testing::AssertionResult sameRegions(const std::vector<RefRegion>& ref, const PlayMgr::Part_List& got) {
    if (ref.size() != got.size())
        return ::testing::AssertionFailure() << got.size() << " regions, the flood fill finds " << ref.size();
    for (size_t k = 0; k < ref.size(); ++k) {
        const RefRegion& r = ref[k];
        const auto& g = *got[k];
        cb::Rect want{float(r.left), float(r.bottom), float(r.width), float(r.height)};
        if (!(g.rt == want))
            return ::testing::AssertionFailure()
                   << "region " << k << " box (" << g.rt.x << "," << g.rt.y << "," << g.rt.w << "," << g.rt.h
                   << ") instead of (" << r.left << "," << r.bottom << "," << r.width << "," << r.height << ")";
        if (!g.tx || g.tx->width() != r.width || g.tx->height() != r.height)
            return ::testing::AssertionFailure() << "region " << k << " mask size differs from its box";
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if ((g.tx->alpha(x, y) != 0) != (r.mask[size_t(y) * size_t(r.width) + size_t(x)] != 0))
                    return ::testing::AssertionFailure()
                           << "region " << k << " mask differs at (" << x << "," << y << ")";
    }
    return ::testing::AssertionSuccess();
}

// A headless play screen: "Play" (PlayMgr) with "Paper" and "LineArt" under a "Board" parent, a
// "Palette" box, and a "Loading" screen (Load_SketchPaper), on a temporary asset root that holds
// sketch 1 (the map given to writeSketch) and a temporary working folder for the store.
class PlayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = fs::current_path();
        oldRoot_ = cb::Resources::root();
        const fs::path built = CB_TEST_ASSET_DIR;
        const fs::path stamp = assets_.path() / "menu/palette/texture/01.png";
        fs::create_directories(stamp.parent_path());
        if (fs::is_regular_file(built / "menu/palette/texture/01.png"))
            fs::copy_file(built / "menu/palette/texture/01.png", stamp);
        else
            writeFile(stamp, cb::Texture(8, 8).encodePng());
        // The loading screen's backgrounds, small.
        for (int n = 1; n <= 6; ++n)
            writeFile(assets_.path() / ("Loading/0" + std::to_string(n) + ".png"), cb::Texture(8, 8).encodePng());
        cb::Resources::setRoot(assets_.path().string());
        cb::Resources::clearCache();
        fs::current_path(work_.path());
        cb::Application::resetForTest();
        G_Data::ResetForTest();
        G_SaveCtr::ResetForTest();
        scene::installSimulatedServices();  // going home asks the advert network for an interstitial
        oldSink_ = cb::Log::setSink([this](cb::LogLevel, const std::string& m) { log_.push_back(m); });
        auto backend = std::make_unique<cb::HeadlessBackend>(1920, 1080);
        backend_ = backend.get();
        engine_ = &cb::Engine::create(std::move(backend), {.fixedFrameMs = 1000.0 / 60.0});
    }
    void TearDown() override {
        cb::Engine::shutdown();
        cb::Log::setSink(oldSink_);
        G_Data::ResetForTest();
        G_SaveCtr::ResetForTest();
        cb::Application::resetForTest();
        fs::current_path(oldCwd_);
        cb::Resources::clearCache();
        cb::Resources::setRoot(oldRoot_);
    }

    // Writes sketch `number`'s region map and an empty line art into the asset root.
    void writeSketch(const Map& m, int number = 1) {
        const std::string folder = SketchLibrary::BookFolder(number);
        writeFile(assets_.path() / (folder + "a.png"), m.texture()->encodePng());
        writeFile(assets_.path() / (folder + "b.png"), cb::Texture(m.w, m.h).encodePng());
    }

    // Builds the screen objects (inactive), as the scene does.
    void buildScreen() {
        auto& e = *engine_;
        board_ = &e.createObject("Board");
        play_ = &board_->addChild("Play");
        play_->setActive(false);
        auto& paperObj = play_->addChild("Paper");
        paperObj.transform().setSizeDelta({float(kW), float(kH)});
        auto& lineObj = play_->addChild("LineArt");
        lineObj.transform().setSizeDelta({float(kW), float(kH)});
        auto& paletteObj = play_->addChild("Palette");
        pm_ = &play_->addComponent<PlayMgr>();
        palette_ = &paletteObj.addComponent<Play_MenuPaletteBox>();
        // The palette's views carry no wheel picture here: the tests set the colours they draw with.
        cb::SceneObject& wheel = paletteObj.addChild("Wheel");
        cb::SceneObject& grid = paletteObj.addChild("Grid");
        palette_->Wire({.goType01 = &wheel,
                        .goType02 = &grid,
                        .goColorRing = &wheel.addChild("ColorRing"),
                        .goPatternRing = &grid.addChild("PatternRing")});
        select_ = &e.createObject("Select");
        select_->setActive(false);
        home_ = &select_->addComponent<HomeScreen>();
        pm_->Wire({.goSelectMenu = select_,
                   .scPaletteBox = palette_,
                   .scPopups = &popups_,
                   .riPaper = &paperObj.addComponent<cb::RawImage>(),
                   .riLine = &lineObj.addComponent<cb::RawImage>()});
        loading_ = &e.createObject("Loading");
        loading_->setActive(false);
        loader_ = &loading_->addComponent<Load_SketchPaper>();
        loader_->Wire({.ImgBG = &loading_->addChild("Background").addComponent<cb::Image>(),
                       .ImgProgress = &loading_->addChild("Progress").addComponent<cb::Image>(),
                       .scPlayMgr = pm_});
    }

    // Routes presses and drags over the drawing area to the canvas, as the scene does.
    void wireInput() {
        auto& relay = play_->addComponent<cb::PointerRelay>();
        relay.add(cb::PointerRelay::Type::Down, [this](const cb::PointerEvent&) { pm_->OnDrawing_Down(); });
        relay.add(cb::PointerRelay::Type::Drag, [this](const cb::PointerEvent&) { pm_->OnDrawing_Drag(); });
        relay.add(cb::PointerRelay::Type::Up, [this](const cb::PointerEvent&) { pm_->OnDrawing_Up(); });
    }

    // Screen pixel of a paper point with the paper at scale 1 at the world origin (1920 x 1080).
    static cb::Vec2 screenOfPaper(cb::Vec2 p) { return {p.x - 806.5f + 960.0f, p.y - 521.0f + 540.0f}; }

    // A stamp texture of w x h texels, opaque where `inside(x, y)`.
    template <class F>
    static cb::TexturePtr stamp(int w, int h, F inside) {
        auto t = std::make_shared<cb::Texture>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->setPixel32(x, y, inside(x, y) ? kWhite : cb::Rgba8{});
        return t;
    }

    // Paper pixels that differ from white.
    std::vector<std::pair<int, int>> painted() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!(pm_->txPaper->getPixel32(x, y) == kWhite)) out.push_back({x, y});
        return out;
    }

    // Opens sketch `number` through the loader: Init_Paper, then five frames.
    void openSketch(int number = 1) {
        loading_->setActive(true);
        loader_->Init_Paper(number);
        for (int i = 0; i < 5; ++i) engine_->step();
    }

    // Gives colour number `n` the colour `c` in the palette.
    void setColor(int n, cb::Color c) {
        palette_->GetPalettColor(1);  // builds the table
        palette_->ColorTable[size_t(n - 1)] = c;
        G_Data::Instance().nSelectColor = n;
    }

    TempDir assets_{"cbpaper-assets"};
    TempDir work_{"cbpaper-work"};
    std::vector<std::string> log_;
    cb::Engine* engine_ = nullptr;
    cb::HeadlessBackend* backend_ = nullptr;
    cb::SceneObject* board_ = nullptr;
    cb::SceneObject* play_ = nullptr;
    cb::SceneObject* loading_ = nullptr;
    PlayMgr* pm_ = nullptr;
    cb::SceneObject* select_ = nullptr;
    HomeScreen* home_ = nullptr;
    NoPopups popups_;
    Play_MenuPaletteBox* palette_ = nullptr;
    Load_SketchPaper* loader_ = nullptr;

private:
    fs::path oldCwd_;
    std::string oldRoot_;
    cb::Log::Sink oldSink_;
};

}  // namespace papertest
