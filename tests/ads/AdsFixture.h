#pragma once
// A headless engine with the app's assets, fresh global state, fresh advert settings and a log
// that records; the test picks the networks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/BannerAdScript.h"
#include "ads/G_Interstitial_Pg.h"
#include "core/G_Data.h"
#include "services/AdNetwork.h"
#include "services/AdSettings.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "render/Resources.h"
#include "services/VideoAdNetwork.h"
#include "services/sim/SimAdStage.h"
#include "core/MsgBalloonCtr.h"
#include "testing/HeadlessBackend.h"

namespace adtest {

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        cb::Application::resetForTest();
        cb::AdSettings::resetForTest();
        G_Data::ResetForTest();
        G_Interstitial_Pg::ResetForTest();
        BannerAdScript::isAdsBannerLoaded = false;
        cb::SimAdStage::instance().resetForTest();
        oldSink_ = cb::Log::setSink([this](cb::LogLevel l, const std::string& m) { log.emplace_back(l, m); });
        engine = &cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1280, 720), {.fixedFrameMs = 16.6667});
    }
    void TearDown() override {
        cb::Engine::shutdown();
        cb::SimAdStage::instance().resetForTest();
        cb::AdNetwork::setInstance(nullptr);
        cb::VideoAdNetwork::setInstance(nullptr);
        G_Interstitial_Pg::ResetForTest();
        G_Data::ResetForTest();
        cb::Log::setSink(oldSink_);
    }

    // The shared balloon, registered in G_Data as the title screen does.
    MsgBalloonCtr& addBalloon() {
        cb::SceneObject& o = engine->createObject("Balloon");
        o.transform().setSizeDelta({600, 200});
        o.addChild("Text").addComponent<cb::Text>();
        MsgBalloonCtr& b = o.addComponent<MsgBalloonCtr>();
        o.setActive(true);
        G_Data::Instance().scMsgBalloon = &b;
        return b;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->step();
    }
    // Frames of the fixed clock that cover this many milliseconds (and one more).
    void frameMs(int64_t ms) { frames(int(ms / 16.6667) + 2); }

    std::vector<std::string> lines(cb::LogLevel level) const {
        std::vector<std::string> out;
        for (auto& [l, m] : log)
            if (l == level) out.push_back(m);
        return out;
    }

    cb::Engine* engine = nullptr;
    std::vector<std::pair<cb::LogLevel, std::string>> log;

private:
    cb::Log::Sink oldSink_;
};

}  // namespace adtest
