#pragma once
// The whole app on a headless engine, in a temporary working folder (so ./SaveData and
// ./SaveSketch are the test's own), with fresh global state; a restart keeps only the files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/AppGlobals.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "ads/G_Interstitial_Pg.h"
#include "core/G_Data.h"
#include "services/AdSettings.h"
#include "services/AndroidBridge.h"
#include "os/Application.h"
#include "ui/Button.h"
#include "os/DateTime.h"
#include "engine/Engine.h"
#include "services/GameServices.h"
#include "render/Resources.h"
#include "testing/ScriptPlayer.h"
#include "services/sim/SimAdStage.h"
#include "scene/AppScene.h"
#include "screens/FadeInOutCtr.h"
#include "core/MsgBalloonCtr.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "store/G_SaveCtr.h"
#include "store/G_SaveData.h"
#include "testing/HeadlessBackend.h"

namespace apptest {

namespace fs = std::filesystem;

using TempDir = cbtest::TempDir;

using cbtest::readFile;

// Every process-wide value the app keeps, back to its start.
// Tests of the unlock set G_Data.bAdSuccess themselves.
inline void resetGlobals(cb::SystemLanguage lang) { cbtest::resetAppGlobals(lang); }

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = fs::current_path();
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        fs::current_path(work_.path());
        launch();
    }
    void TearDown() override {
        if (cb::Engine::exists()) cb::Engine::shutdown();
        resetGlobals(cb::SystemLanguage::English);
        fs::current_path(oldCwd_);
    }

    // A fresh start of the app: new engine, new global state, the files stay.
    void launch(cb::SystemLanguage lang = cb::SystemLanguage::English) { launchWithAds(cb::AdMode::Off, lang); }
    // The same with the simulated advert networks in `mode` (their stage emptied first).
    void launchWithAds(cb::AdMode mode, cb::SystemLanguage lang = cb::SystemLanguage::English) {
        if (cb::Engine::exists()) cb::Engine::shutdown();
        resetGlobals(lang);
        cb::SimAdStage::instance().resetForTest();
        cb::AdSettings::current().applyMode(mode);
        cb::Engine& e = cb::Engine::create(makeBackend(), engineOptions());
        scene::buildAppScene(e, 0, {});
        step(2);
    }

    // What the app runs on: headless at 1920 x 1080 on the fixed 60 fps clock, unless a test says.
    virtual std::unique_ptr<cb::Backend> makeBackend() { return std::make_unique<cb::HeadlessBackend>(1920, 1080); }
    virtual cb::EngineOptions engineOptions() { return {.fixedFrameMs = 16.6667}; }

    cb::Engine& engine() { return cb::Engine::get(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine().step();
    }

    cb::SceneObject* active(const std::string& name) { return engine().findActive(name); }
    bool isActive(const std::string& name) { return active(name) != nullptr; }
    template <class T>
    T& ctr(const std::string& object) {
        cb::SceneObject* o = engine().find(object);
        EXPECT_NE(o, nullptr) << object;
        T* c = o ? o->getComponent<T>() : nullptr;
        if (!c) throw std::runtime_error("no controller on " + object);
        return *c;
    }
    Page_Select_Ctr& select() { return ctr<Page_Select_Ctr>("Select"); }
    TitleCtr& title() { return ctr<TitleCtr>("Title"); }
    FadeInOutCtr& fade() { return *G_Data::Instance().scFadeInOut; }
    MsgBalloonCtr& balloon() { return *G_Data::Instance().scMsgBalloon; }
    std::string balloonText() { return isActive("Balloon") && balloon().txMsg ? balloon().txMsg->text() : ""; }

    // A press and release on the centre of the one active object with this name.
    void tap(const std::string& name) {
        ASSERT_TRUE(isActive(name)) << name << " is not on show";
        cb::ScriptPlayer::Point p;
        p.named = true;
        p.name = name;
        tapAt(cb::ScriptPlayer::resolve(engine(), p, "test"));
    }
    void tapAt(cb::Vec2 screen) {
        engine().input().fingerDown(0, screen);
        step();
        engine().input().fingerUp(0, screen);
        step();
    }
    void tapWorld(cb::Vec2 world) {
        cb::Vec3 s = engine().camera().worldToScreen({world.x, world.y, 0});
        tapAt({s.x, s.y});
    }
    void back() {
        engine().input().keyDown(cb::Key::Back);
        step();
    }
    // Home hands its save to the colouring's writer without waiting for it; the next frames take
    // the result (the slot's thumbnail, the store's state, a failure's message). Waits for the
    // write, as a quit or the next read of the store does, and runs the frame that takes it.
    void untilWritten() {
        G_SaveCtr::WaitForWriter();
        step();
    }

    // Title -> start -> fade -> selection grid, with the fade-in finished.
    void startToGrid() {
        tap("StartButton");
        for (int i = 0; i < 60 && !isActive("SelectRoot"); ++i) step();
        ASSERT_TRUE(isActive("SelectRoot"));
        step(40);
    }
    // Detail view -> play -> fade -> loading -> play screen ready.
    void playFromDetail() {
        tap("DetailPlay");
        for (int i = 0; i < 120 && !isActive("PlayScreen"); ++i) step();
        ASSERT_TRUE(isActive("PlayScreen"));
        step(2);
    }

    fs::path saveFile(int index) const { return work_.path() / "SaveData" / G_SaveCtr::SketchFileName(index); }
    const fs::path& work() const { return work_.path(); }

    TempDir work_{"cbscreens"};

private:
    fs::path oldCwd_;
};

}  // namespace apptest
