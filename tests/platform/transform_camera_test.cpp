// Local and world transforms, the letterboxed camera and screen-to-world conversion.
#include <gtest/gtest.h>

#include "render/Camera.h"
#include "render/PixelGrid.h"
#include "engine/SceneObject.h"

using namespace cb;

namespace {
void expectNear(Vec3 got, Vec3 want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}
}  // namespace

TEST(Transform, WorldPositionComposesParentTranslationRotationAndScale) {
    struct Case {
        const char* what;
        Vec3 parentPos;
        float parentAngle;
        Vec3 parentScale;
        Vec3 childLocal;
        Vec3 childWorld;
    };
    const Case cases[] = {
        {"translation", {100, 50, 2}, 0, {1, 1, 1}, {10, 20, 3}, {110, 70, 5}},
        {"scale", {0, 0, 0}, 0, {2, 3, 1}, {10, 20, 0}, {20, 60, 0}},
        {"quarter turn", {0, 0, 0}, 90, {1, 1, 1}, {10, 0, 0}, {0, 10, 0}},
        {"turn, scale and move", {100, 0, 0}, 90, {2, 2, 1}, {10, 5, 1}, {90, 20, 1}},
        {"half turn", {-5, -5, 0}, 180, {1, 1, 1}, {10, 20, 0}, {-15, -25, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject parent("P");
        SceneObject& child = parent.addChild("C");
        parent.transform().setLocalPosition(c.parentPos);
        parent.transform().setLocalEulerAngles({0, 0, c.parentAngle});
        parent.transform().setLocalScale(c.parentScale);
        child.transform().setLocalPosition(c.childLocal);
        expectNear(child.transform().position(), c.childWorld);

        // setPosition is the inverse: the same world point gives back the same local position.
        child.transform().setLocalPosition({0, 0, 0});
        child.transform().setPosition(c.childWorld);
        expectNear(child.transform().localPosition(), c.childLocal);
    }
}

TEST(Transform, ThreeLevelsAndLossyScale) {
    SceneObject root("R");
    SceneObject& mid = root.addChild("M");
    SceneObject& leaf = mid.addChild("L");
    root.transform().setLocalPosition({10, 10, 0});
    root.transform().setLocalScale({2, 2, 1});
    mid.transform().setLocalPosition({5, 0, 0});
    mid.transform().setLocalScale({0.5f, 3, 1});
    leaf.transform().setLocalPosition({4, 1, 0});
    // leaf in mid: (4*0.5+5, 1*3) = (7, 3); in root: (7*2+10, 3*2+10) = (24, 16)
    expectNear(leaf.transform().position(), {24, 16, 0});
    expectNear(leaf.transform().lossyScale(), {1, 6, 1});
}

TEST(Transform, RectangleCornersFollowPivotAndAnchors) {
    SceneObject parent("P");
    parent.transform().setSizeDelta({400, 200});
    SceneObject& child = parent.addChild("C");
    child.transform().setSizeDelta({100, 50});
    child.transform().setPivot({0, 0});
    child.transform().setLocalPosition({10, 20, 0});
    Vec2 c[4];
    child.transform().worldCorners(c);
    EXPECT_EQ(c[0], (Vec2{10, 20}));
    EXPECT_EQ(c[2], (Vec2{110, 70}));

    // Stretched anchors take the parent's size.
    SceneObject& full = parent.addChild("Full");
    full.transform().setStretch();
    EXPECT_EQ(full.transform().rectSize(), (Vec2{400, 200}));
    EXPECT_EQ(full.transform().worldRectCenter(), (Vec2{0, 0}));
}

TEST(Camera, FitViewportLetterboxesToSixteenByNine) {
    struct Case {
        int w, h;
        Rect want;
    };
    const Case cases[] = {
        {1024, 768, {0, 0.125f, 1, 0.75f}},            // 4:3: bands top and bottom
        {2160, 1080, {0.0555556f, 0, 0.8888889f, 1}},  // 2:1: bands left and right
        {1920, 1080, {0, 0, 1, 1}},                    // exact 16:9
        {1280, 720, {0, 0, 1, 1}},
        {1080, 1920, {0, 0.3417969f, 1, 0.3164063f}},  // portrait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Rect r = Camera::fitViewport({0, 0, 1, 1}, c.w, c.h);
        EXPECT_NEAR(r.x, c.want.x, 1e-5f);
        EXPECT_NEAR(r.y, c.want.y, 1e-5f);
        EXPECT_NEAR(r.w, c.want.w, 1e-5f);
        EXPECT_NEAR(r.h, c.want.h, 1e-5f);
    }
    // A zero-sized screen keeps the viewport it had.
    Rect keep{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(Camera::fitViewport(keep, 0, 720), keep);
}

TEST(Camera, ScreenToWorldInsideLetterboxBands) {
    struct Case {
        int w, h;
        Vec2 screen;  // pixels, origin bottom-left
        Vec2 world;
    };
    const Case cases[] = {
        // 1024 x 768: the picture is 1024 x 576 from y = 96 to 672.
        {1024, 768, {512, 384}, {0, 0}},
        {1024, 768, {0, 96}, {-960, -540}},
        {1024, 768, {1024, 672}, {960, 540}},
        {1024, 768, {512, 720}, {0, 630}},    // in the upper band: beyond the world's top
        {1024, 768, {256, 0}, {-480, -720}},  // in the lower band
        // 2160 x 1080: the picture is 1920 x 1080 from x = 120 to 2040.
        {2160, 1080, {1080, 540}, {0, 0}},
        {2160, 1080, {120, 0}, {-960, -540}},
        {2160, 1080, {60, 1080}, {-1020, 540}},  // in the left band
        // 16:9 at half size: half a pixel per unit, no bands.
        {960, 540, {0, 0}, {-960, -540}},
        {960, 540, {480, 270}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.screen.x << "," << c.screen.y);
        Camera cam;
        cam.setScreenSize(c.w, c.h);
        cam.setViewport(Camera::fitViewport({0, 0, 1, 1}, c.w, c.h));
        Vec3 w = cam.screenToWorld({c.screen.x, c.screen.y, 0});
        EXPECT_NEAR(w.x, c.world.x, 0.05f);
        EXPECT_NEAR(w.y, c.world.y, 0.05f);
        Vec3 back = cam.worldToScreen({c.world.x, c.world.y, 0});
        EXPECT_NEAR(back.x, c.screen.x, 0.05f);
        EXPECT_NEAR(back.y, c.screen.y, 0.05f);
    }
}

TEST(Camera, ScreenToWorldFollowsTheCameraPositionAndDepth) {
    Camera cam;
    cam.setScreenSize(1920, 1080);
    cam.setPosition({100, -50, -10});
    Vec3 w = cam.screenToWorld({960, 540, 0});
    EXPECT_NEAR(w.x, 100, 1e-3f);
    EXPECT_NEAR(w.y, -50, 1e-3f);
    EXPECT_NEAR(w.z, -10, 1e-3f);
    Vec2 ppu = cam.pixelsPerUnit();
    EXPECT_NEAR(ppu.x, 1.0f, 1e-6f);
    EXPECT_NEAR(ppu.y, 1.0f, 1e-6f);
}

// A drawn edge snaps so that the rectangle covers exactly the pixels whose centres it holds, the
// centres a press on those pixels stands for.
TEST(PixelGrid, EdgesSnapToThePixelsWhoseCentresTheyHold) {
    struct Case {
        float edge, snapped;
    } cases[] = {{293.99997f, 294}, {294.0f, 294}, {294.49f, 294}, {294.5f, 294},
                 {294.51f, 295},    {-0.2f, 0},    {-0.6f, -1}};
    for (const Case& c : cases) EXPECT_EQ(snapToPixelEdge(c.edge), c.snapped) << c.edge;
    for (int px : {0, 293, 294, 1919}) {
        const float centre = pixelCentre(px);
        EXPECT_EQ(snapToPixelEdge(centre), float(px)) << "a rectangle starting at pixel " << px << "'s centre";
        EXPECT_EQ(snapToPixelEdge(centre + 0.001f), float(px + 1));
    }
    EXPECT_EQ(pixelCentre(10, 2.0f), 21.0f) << "two renderer pixels per window point";
}
