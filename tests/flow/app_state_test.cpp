// The owner of the process's state: what one owner's run leaves (records, managers, services,
// settings, the engine itself) is not there for the next one, an inner owner leaves the outer one
// as it was, and an owner ends what it holds in an order that lets each reach the others.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/BannerAdScript.h"
#include "ads/FakeAdNetworks.h"
#include "ads/G_Interstitial_Pg.h"
#include "core/G_Data.h"
#include "paper/SaveSchedule.h"
#include "services/AdSettings.h"
#include "testing/HeadlessBackend.h"
#include "base/AppState.h"
#include "os/Application.h"
#include "os/DateTime.h"
#include "os/Log.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "ui/ScreenInsets.h"
#include "services/VideoAdNetwork.h"
#include "scene/AppScene.h"
#include "store/FinishMarks.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"
#include "store/G_SaveData.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// One piece of process-wide state: how a run changes it, and whether it reads as at the start.
struct Piece {
    const char* name;
    std::function<void()> change;
    std::function<bool()> fresh;
};

// G_Data takes its brush from the assets, which a new owner looks for in ./assets.
G_Data& data() {
    cb::Resources::setRoot(CB_TEST_ASSET_DIR);
    return G_Data::Instance();
}

std::vector<Piece> pieces() {
    return {
        {"G_Data", [] { data().nSelectColor = 17; }, [] { return data().nSelectColor == 1; }},
        {"G_Data's locks", [] { data().bLockSketch.assign(12, false); },
         [] { return data().bLockSketch != std::vector<bool>(12, false); }},
        {"G_SaveCtr", [] { G_SaveCtr::Instance().t_FilePath = "elsewhere/"; },
         [] { return G_SaveCtr::Instance().t_FilePath != "elsewhere/"; }},
        {"G_Interstitial_Pg", [] { G_Interstitial_Pg::Instance().bTest = true; },
         [] { return !G_Interstitial_Pg::Instance().bTest; }},
        {"the language", [] { cb::Application::setSystemLanguage(cb::SystemLanguage::Korean); },
         [] { return cb::Application::systemLanguage() == cb::SystemLanguage::English; }},
        {"the data folder", [] { cb::Application::setPersistentDataPath("/somewhere"); },
         [] { return cb::Application::persistentDataPath() == "."; }},
        {"a quit asked", [] { cb::Application::quit(); }, [] { return !cb::Application::quitRequested(); }},
        {"the advert settings", [] { cb::AdSettings::current().applyMode(cb::AdMode::Slow); },
         [] { return cb::AdSettings::current().mode == cb::AdSettings{}.mode; }},
        {"the advert network", [] { cb::AdNetwork::setInstance(std::make_shared<adtest::FakeAdNetwork>()); },
         [] { return !cb::AdNetwork::installed(); }},
        {"the video advert network",
         [] { cb::VideoAdNetwork::setInstance(std::make_shared<adtest::FakeVideoAdNetwork>()); },
         [] { return !cb::VideoAdNetwork::installed(); }},
        {"the clock's pin",
         [] {
             cb::DateTime::setNowForTest(cb::DateTime{2020, 1, 2, 3, 4, 5, 0});
         },
         [] { return cb::DateTime::now().year != 2020; }},
        {"the covered strips", [] { cb::ScreenInsets::setReservedTop(90), cb::ScreenInsets::setWholeScreen(true); },
         [] { return cb::ScreenInsets::top() == 0 && !cb::ScreenInsets::wholeScreen(); }},
        {"a banner asked for", [] { BannerAdScript::isAdsBannerLoaded = true; },
         [] { return !BannerAdScript::isAdsBannerLoaded; }},
        {"autosave off", [] { SaveSchedule::SetEnabled(false); }, [] { return SaveSchedule::Enabled(); }},
        {"the log's sink", [] { cb::Log::setSink([](cb::LogLevel, const std::string&) {}); },
         [] {
             cb::Log::Sink old = cb::Log::setSink(nullptr);
             const bool none = !old;
             cb::Log::setSink(std::move(old));
             return none;
         }},
    };
}

TEST(AppState, TwoOwnersInARowShareNothing) {
    for (const Piece& p : pieces()) {
        SCOPED_TRACE(p.name);
        {
            cb::AppState first;
            ASSERT_TRUE(p.fresh()) << "a new owner starts from the start";
            p.change();
            ASSERT_FALSE(p.fresh()) << "the change is seen within its owner";
        }
        cb::AppState second;
        EXPECT_TRUE(p.fresh()) << "the second owner saw the first one's change";
    }
}

TEST(AppState, AnInnerOwnerLeavesTheOuterOneAsItWas) {
    cb::AppState outer;
    for (const Piece& p : pieces()) p.change();
    {
        cb::AppState inner;
        EXPECT_EQ(&cb::AppState::current(), &inner);
        for (const Piece& p : pieces()) EXPECT_TRUE(p.fresh()) << p.name;
        for (const Piece& p : pieces()) p.change();
    }
    EXPECT_EQ(&cb::AppState::current(), &outer);
    for (const Piece& p : pieces()) EXPECT_FALSE(p.fresh()) << p.name << " changed back when the inner owner ended";
}

// The whole app run in one owner: what it built and kept, the engine with it, is gone with it.
TEST(AppState, TheAppRunInOneOwnerIsGoneWithIt) {
    cbtest::TempDir work;
    const fs::path oldCwd = fs::current_path();
    fs::current_path(work.path());
    {
        cb::AppState run;
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        cb::AdSettings::current().applyMode(cb::AdMode::Off);
        cb::Engine& e = cb::Engine::create(std::make_unique<cb::HeadlessBackend>(960, 540), {.fixedFrameMs = 16.6667});
        scene::buildAppScene(e, 0, {});
        for (int i = 0; i < 3; ++i) e.step();
        ASSERT_TRUE(G_Data::Instance().scFadeInOut);
        ASSERT_TRUE(cb::AdNetwork::installed()) << "the app's set-up installs the simulated networks";
        G_Data::Instance().nSelectColor = 9;
        // No Engine::shutdown: the owner ends the engine first, while the rest is still there.
    }
    cb::AppState next;
    EXPECT_FALSE(cb::Engine::exists());
    EXPECT_FALSE(cb::AdNetwork::installed());
    EXPECT_EQ(cb::Resources::root(), "assets");
    EXPECT_FALSE(data().scFadeInOut);
    EXPECT_EQ(data().nSelectColor, 1);
    fs::current_path(oldCwd);
}

// Test types recording when they end, and what they could reach then.
std::vector<std::string>& ended() {
    static std::vector<std::string> log;
    return log;
}
struct Older {
    int value = 1;
    ~Older() { ended().push_back("older"); }
};
struct Newer {
    ~Newer() {
        // A destructor that reaches another instance gets this owner's, still there.
        ended().push_back("newer saw " + std::to_string(cb::AppState::current().get<Older>().value));
    }
};
struct LikeTheEngine {
    static constexpr bool kEndsFirst = true;
    ~LikeTheEngine() {
        ended().push_back(std::string("engine-like saw ") +
                          (cb::AppState::current().find<Newer>() ? "newer" : "nothing"));
    }
};

TEST(AppState, EndsNewestFirstAndTheEngineBeforeAll) {
    ended().clear();
    {
        cb::AppState s;
        s.get<LikeTheEngine>();
        s.get<Older>().value = 7;
        s.get<Newer>();
        EXPECT_EQ(s.size(), 3u);
        EXPECT_EQ(s.find<Older>()->value, 7);
    }
    EXPECT_EQ(ended(), (std::vector<std::string>{"engine-like saw newer", "newer saw 7", "older"}));
}

TEST(AppState, AResetTypeStartsAgainInTheSameOwner) {
    cb::AppState s;
    data().nSelectColor = 5;
    HistoryCtr::Instance();
    G_SaveData::Instance();
    FinishMarks::Instance();
    G_Data::ResetForTest();
    EXPECT_EQ(s.find<G_Data>(), nullptr);
    EXPECT_EQ(G_Data::Instance().nSelectColor, 1);
    EXPECT_NE(s.find<G_SaveData>(), nullptr) << "the others stay";
}

}  // namespace
