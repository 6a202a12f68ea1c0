#pragma once
// A headless engine at 1920 x 1080 over the generated assets, a fresh G_Data and a registered
// sound manager, so menu handlers can be driven by pointer position and their clicks counted.
#include <gtest/gtest.h>

#include <string>

#include "core/G_Data.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "sound/SoundMgr.h"
#include "testing/HeadlessBackend.h"

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = cb::Resources::root();
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        G_Data::ResetForTest();
        auto backend = std::make_unique<cb::HeadlessBackend>(1920, 1080);
        backend_ = backend.get();
        engine_ = &cb::Engine::create(std::move(backend), {.fixedFrameMs = 16.6667});
        engine_->camera().setScreenSize(1920, 1080);
        sound_ = &engine_->createObject("Sound").addComponent<SoundMgr>();
        G_Data::Instance().scSoundMgr = sound_;
    }
    void TearDown() override {
        cb::Engine::shutdown();
        G_Data::ResetForTest();
        cb::Resources::setRoot(oldRoot_);
    }

    // Puts the pointer on a world point.
    void pointAt(cb::Vec2 world) {
        cb::Vec3 s = engine_->camera().worldToScreen({world.x, world.y, 0});
        engine_->input().hover({s.x, s.y});
    }
    // Clicks played since the last call.
    int takeClicks() {
        int n = 0;
        for (auto& e : backend_->recorder().events())
            if (e.what == "play" && e.clip == SoundMgr::kButtonClickPath) ++n;
        backend_->recorder().clearEvents();
        return n;
    }

    cb::Engine* engine_ = nullptr;
    cb::HeadlessBackend* backend_ = nullptr;
    SoundMgr* sound_ = nullptr;
    std::string oldRoot_;
};
