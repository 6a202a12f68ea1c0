#pragma once
// A headless engine on a fixed-step clock with a canvas, G_Data ready, and frames whose
// G_Data.nElipsedTime the test sets itself.
#include <gtest/gtest.h>

#include <memory>

#include "core/G_Data.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "scene/SceneKit.h"
#include "testing/HeadlessBackend.h"

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
        G_Data::ResetForTest();
        G_Data::Instance();
        Restart(16.6667, 1920, 1080);
    }
    void TearDown() override {
        cb::Engine::shutdown();
        G_Data::ResetForTest();
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
    }
    // A fresh engine with this frame length and screen size.
    void Restart(double frameMs, int width, int height) {
        cb::Engine::shutdown();
        engine = &cb::Engine::create(std::make_unique<cb::HeadlessBackend>(width, height), {.fixedFrameMs = frameMs});
        canvas = &scene::makeCanvas(*engine);
        stage = nullptr;
    }

public:
    cb::HeadlessBackend& backend() { return static_cast<cb::HeadlessBackend&>(engine->backend()); }
    // One frame that counts `ms` on the app's clock.
    void Frame(int64_t ms) {
        G_Data::Instance().nElipsedTime = ms;
        engine->step();
    }
    void Frames(int n, int64_t ms) {
        for (int i = 0; i < n; ++i) Frame(ms);
    }

protected:
    // An object under an inactive holder, so components can be configured before they run.
    cb::SceneObject& Staged(const std::string& name, cb::Vec2 pos = {0, 0}, cb::Vec2 size = {100, 100}) {
        if (!stage) {
            stage = &scene::makeNode(*canvas, "Stage", {0, 0}, {1920, 1080});
            stage->setActive(false);
        }
        return scene::makeNode(*stage, name, pos, size);
    }
    void Go() { stage->setActive(true); }

    cb::Engine* engine = nullptr;
    cb::SceneObject* canvas = nullptr;
    cb::SceneObject* stage = nullptr;
};

inline void ExpectVec3(cb::Vec3 got, cb::Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}
