#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "effects/ButtonDownSubImgPos.h"
#include "effects/ButtonDownTextPos.h"
#include "effects/ButtonHoldCheck.h"
#include "effects/CameraResolution.h"
#include "effects/EffectsFixture.h"
#include "effects/ImgOutLine.h"
#include "effects/tempTest.h"
#include "render/Material.h"

namespace {

class PressTest : public EffectsTest {
protected:
    // A button at the centre with an icon child and a caption child.
    void MakeButton() {
        button = &scene::makeButton(*canvas, "Play", "", {0, 0}, {300, 120}, [this] { ++clicks; });
        icon = &scene::makeImage(button->object(), "Icon", "", {-80, 10}, {60, 60});
        caption = &scene::makeText(button->object(), "Caption", "Play", {40, -5}, {160, 80}, 40);
        subImg = &button->object().addComponent<ButtonDownSubImgPos>();
        textPos = &button->object().addComponent<ButtonDownTextPos>(12.0f);
    }
    void Press() {
        engine->input().fingerDown(0, {960, 540});
        Frame(16);
    }
    void Release() {
        engine->input().fingerUp(0, {960, 540});
        Frame(16);
    }
    cb::Vec3 IconPos() const { return icon->transform().localPosition(); }
    cb::Vec3 CaptionPos() const { return caption->transform().localPosition(); }

    cb::Button* button = nullptr;
    cb::Image* icon = nullptr;
    cb::Text* caption = nullptr;
    ButtonDownSubImgPos* subImg = nullptr;
    ButtonDownTextPos* textPos = nullptr;
    int clicks = 0;
};

TEST_F(PressTest, IconAndCaptionGoDownWhilePressed) {
    MakeButton();
    EXPECT_EQ(subImg->SubImg, icon);
    EXPECT_EQ(textPos->tx, caption);
    Press();
    ExpectVec3(IconPos(), {-80, -10, 0});
    ExpectVec3(CaptionPos(), {40, -17, 0});
    Release();
    ExpectVec3(IconPos(), {-80, 10, 0});
    ExpectVec3(CaptionPos(), {40, -5, 0});
    EXPECT_EQ(clicks, 1);  // the feedback does not take the click away
}

TEST_F(PressTest, NonInteractableButtonKeepsItsIconAtRest) {
    MakeButton();
    button->setInteractable(false);
    icon->transform().setLocalPosition({0, 0, 0});  // moved by someone between frames
    engine->input().fingerDown(0, {960, 540});
    Frame(16);
    ExpectVec3(IconPos(), {-80, 10, 0});
    ExpectVec3(CaptionPos(), {40, -5, 0});
    icon->transform().setLocalPosition({0, 0, 0});
    Release();  // the release puts it at rest anyway
    ExpectVec3(IconPos(), {-80, 10, 0});
    EXPECT_EQ(clicks, 0);
}

TEST_F(PressTest, ButtonTurnedOffWhileHeldShowsRestNextFrame) {
    MakeButton();
    Press();
    ASSERT_FLOAT_EQ(IconPos().y, -10);
    button->setInteractable(false);
    Frame(16);
    ExpectVec3(IconPos(), {-80, 10, 0});
    ExpectVec3(CaptionPos(), {40, -5, 0});
}

TEST_F(PressTest, MovedRestingPlaceIsUsed) {
    MakeButton();
    subImg->SetSTDPos({0, 30, 0});
    Press();
    ExpectVec3(IconPos(), {0, 10, 0});
    Release();
    ExpectVec3(IconPos(), {0, 30, 0});
}

TEST_F(PressTest, ButtonWithoutIconIsRefused) {
    cb::Button& b = scene::makeButton(*canvas, "Bare", "", {0, 0}, {100, 100}, [] {});
    EXPECT_THROW(b.object().addComponent<ButtonDownSubImgPos>(), std::logic_error);
    EXPECT_THROW(b.object().addComponent<ButtonDownTextPos>(), std::logic_error);
}

TEST_F(PressTest, HoldIsReportedAfterHalfASecond) {
    for (double frameMs : {16.0, 33.0}) {
        SCOPED_TRACE("frame " + std::to_string(frameMs) + " ms");
        for (double holdSeconds : {0.4, 0.6}) {
            SCOPED_TRACE("hold " + std::to_string(holdSeconds) + " s");
            Restart(frameMs, 1920, 1080);
            cb::Image& pad = scene::makeImage(*canvas, "Pad", "", {0, 0}, {300, 300});
            auto& hold = pad.object().addComponent<ButtonHoldCheck>();
            engine->input().fingerDown(0, {960, 540});
            int frames = int(holdSeconds * 1000 / frameMs);
            int setAt = -1;
            for (int i = 0; i < frames; ++i) {
                engine->step();
                if (hold.bDown && setAt < 0) setAt = i + 1;
            }
            if (holdSeconds < 0.5) {
                EXPECT_EQ(setAt, -1);
            } else {
                // The first frame at which the summed frame time reaches 0.5 s.
                EXPECT_EQ(setAt, int(std::ceil(500.0 / frameMs - 1e-6)));
                EXPECT_FALSE(hold.bLocalDown);  // reported once per press
            }
            engine->input().fingerUp(0, {960, 540});
            engine->step();
            EXPECT_FALSE(hold.bDown);
            EXPECT_FLOAT_EQ(hold.fDownTime, 0);
        }
    }
}

TEST_F(EffectsTest, OutlineSettingsAreSentOnActivationChangeAndDeactivation) {
    cb::SceneObject& o = Staged("Frame");
    cb::Image& img = o.addComponent<cb::Image>();
    img.setSprite(scene::whiteSprite());
    auto& ol = o.addComponent<ImgOutLine>(cb::Color(1, 0, 0, 1), 1, true);
    Go();
    ASSERT_TRUE(img.material());
    const cb::Material& m = *img.material();
    EXPECT_EQ(m.getFloat("_Outline"), 1);
    EXPECT_EQ(m.getColor("_OutlineColor"), cb::Color(1, 0, 0, 1));
    EXPECT_EQ(m.getFloat("_OutlineSize"), 1);
    EXPECT_EQ(m.getFloat("_OutlineEnable"), 1);
    int sent = m.changeCount();
    EXPECT_EQ(sent, 4);

    Frames(3, 16);
    EXPECT_EQ(m.changeCount(), sent);  // nothing changed, nothing sent

    ol.outlineSize = 3;
    EXPECT_EQ(m.getFloat("_OutlineSize"), 1);
    Frame(16);
    EXPECT_EQ(m.getFloat("_OutlineSize"), 3);
    EXPECT_EQ(m.changeCount(), sent + 4);
    EXPECT_EQ(ol.tBefore.nSize, 3);

    ol.color = {1, 0, 0.000001f, 1};  // closer than the colour tolerance: not a change
    Frame(16);
    EXPECT_EQ(m.changeCount(), sent + 4);
    ol.color = {0, 0, 1, 1};
    ol.bOutLineRender = false;
    Frame(16);
    EXPECT_EQ(m.changeCount(), sent + 8);
    EXPECT_EQ(m.getColor("_OutlineColor"), cb::Color(0, 0, 1, 1));
    EXPECT_EQ(m.getFloat("_OutlineEnable"), 0);

    o.setActive(false);
    EXPECT_EQ(m.getFloat("_Outline"), 0);
    EXPECT_EQ(m.getFloat("_OutlineSize"), 3);
    EXPECT_EQ(m.changeCount(), sent + 12);
}

TEST_F(EffectsTest, OutlineKeepsAMaterialTheSceneGave) {
    cb::Image& img = scene::makeImage(*canvas, "Frame", "", {0, 0}, {10, 10});
    auto mat = std::make_shared<cb::Material>("UI/Outline");
    img.setMaterial(mat);
    img.object().addComponent<ImgOutLine>();
    EXPECT_EQ(img.material(), mat);
    EXPECT_EQ(mat->getFloat("_Outline"), 1);
    EXPECT_EQ(mat->getFloat("_OutlineEnable"), 0);
    EXPECT_EQ(mat->getColor("_OutlineColor"), cb::Color::white());
}

struct ScreenCase {
    int w, h;
    cb::Rect viewport;
};

TEST_F(EffectsTest, CameraFitsSixteenByNineOnAnyScreen) {
    const ScreenCase cases[] = {
        {1024, 768, {0, 0.125f, 1, 0.75f}},
        {2160, 1080, {0.0555556f, 0, 0.8888889f, 1}},
        {1920, 1080, {0, 0, 1, 1}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Restart(16.6667, c.w, c.h);
        engine->camera().setViewport({0, 0, 1, 1});
        scene::makeNode(*canvas, "Main Camera").addComponent<CameraResolution>();
        EXPECT_FALSE(engine->camera().autoFit());
        Frame(16);
        cb::Rect v = engine->camera().viewport();
        EXPECT_NEAR(v.x, c.viewport.x, 1e-6f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-6f);
        EXPECT_NEAR(v.w, c.viewport.w, 1e-6f);
        EXPECT_NEAR(v.h, c.viewport.h, 1e-6f);
    }
}

TEST_F(EffectsTest, CameraKeepsTheOtherTwoValuesAndRefitsAcrossShapes) {
    Restart(16.6667, 1024, 768);
    engine->camera().setViewport({0.2f, 0, 0.6f, 1});
    cb::SceneObject& cam = scene::makeNode(*canvas, "Main Camera");
    cam.addComponent<CameraResolution>();
    Frame(16);
    cb::Rect v = engine->camera().viewport();
    EXPECT_FLOAT_EQ(v.x, 0.2f);
    EXPECT_FLOAT_EQ(v.w, 0.6f);
    EXPECT_FLOAT_EQ(v.h, 0.75f);
    // The window turns wide: the bands move to the sides, none stays above or below.
    backend().setScreenSize(2160, 1080);
    Frame(16);
    v = engine->camera().viewport();
    EXPECT_NEAR(v.x, 0.0555556f, 1e-6f);
    EXPECT_NEAR(v.w, 0.8888889f, 1e-6f);
    EXPECT_FLOAT_EQ(v.y, 0);
    EXPECT_FLOAT_EQ(v.h, 1);
    cam.setActive(false);
    EXPECT_TRUE(engine->camera().autoFit());
}

// Where a world point shows on a screen of this size, worked out from the 16:9 picture's own
// scale and bands (pixels from the bottom-left).
cb::Vec2 ShownAt(cb::Vec2 world, int w, int h) {
    const float scale = std::min(w / 1920.0f, h / 1080.0f);
    const float bandX = (w - 1920 * scale) * 0.5f, bandY = (h - 1080 * scale) * 0.5f;
    return {bandX + (world.x + 960) * scale, bandY + (world.y + 540) * scale};
}

// A press that arrives with a new window size (a turned phone, a browser's address bar, a dragged
// window edge) lands where the new picture shows the button, in the very frame the size changed:
// the button is clicked and the pointer is at the button for every update of that frame, also
// those that run before the camera's own (the follower comes first in the hierarchy).
TEST_F(EffectsTest, APressInTheFirstFrameAfterAResizeLandsOnTheNewPicture) {
    const struct {
        int w, h;
    } sizes[] = {{1024, 768}, {2160, 1080}, {2532, 1170}, {1170, 2532}, {844, 300}, {1920, 1080}};
    const cb::Vec2 target{700, 380};
    for (const auto& from : sizes)
        for (const auto& to : sizes) {
            if (from.w == to.w && from.h == to.h) continue;
            SCOPED_TRACE(std::to_string(from.w) + " x " + std::to_string(from.h) + " -> " + std::to_string(to.w) +
                         " x " + std::to_string(to.h));
            Restart(16.6667, from.w, from.h);
            cb::Image& follower = scene::makeImage(*canvas, "Follower", "", {0, 0}, {10, 10});
            follower.setRaycastTarget(false);
            follower.object().addComponent<tempTest>();
            canvas->addChild("Main Camera").addComponent<CameraResolution>();
            int clicks = 0;
            // Small enough that a press through the old viewport misses it.
            scene::makeButton(*canvas, "Corner", "", target, {40, 40}, [&] { ++clicks; });
            Frames(2, 16);
            backend().setScreenSize(to.w, to.h);
            const cb::Vec2 at = ShownAt(target, to.w, to.h);
            engine->input().fingerDown(0, at);
            Frame(16);
            ExpectVec3(follower.transform().localPosition(), {target.x, target.y, 0}, 0.05f);
            engine->input().fingerUp(0, at);
            Frame(16);
            EXPECT_EQ(clicks, 1);
        }
}

TEST_F(EffectsTest, PointerStaysExactInsideTheLetterbox) {
    Restart(16.6667, 1024, 768);
    engine->camera().setViewport({0, 0, 1, 1});
    canvas->addChild("Main Camera").addComponent<CameraResolution>();
    int clicks = 0;
    // A button along the top edge of the picture; the band above it is 96 pixels high.
    scene::makeButton(*canvas, "Top", "", {0, 500}, {400, 60}, [&] { ++clicks; });
    cb::Image& follower = scene::makeImage(*canvas, "Follower", "", {0, 0}, {10, 10});
    follower.setRaycastTarget(false);
    follower.object().addComponent<tempTest>();
    Frame(16);
    // World (0, 500) is at 96 + (500 / 1080 + 0.5) x 576 = 650.67 pixels from the bottom.
    cb::Vec2 screen{512, 96 + (500.0f / 1080 + 0.5f) * 576};
    engine->input().fingerDown(0, screen);
    Frame(16);
    ExpectVec3(follower.transform().localPosition(), {0, 500, 0}, 0.01f);
    engine->input().fingerUp(0, screen);
    Frame(16);
    EXPECT_EQ(clicks, 1);
    // A press in the band above the picture (world y 556 and more) misses the button.
    engine->input().fingerDown(0, {512, 700});
    Frame(16);
    engine->input().fingerUp(0, {512, 700});
    Frame(16);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(follower.transform().localPosition().y, (((700.0f - 96) / 576) - 0.5f) * 1080, 0.01f);
}

}  // namespace
