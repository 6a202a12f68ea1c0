// What the engine hands the backend: the damage of a frame, nothing for a frame that changed
// nothing, and a window run that sleeps only while no timed behaviour counts.
#include <gtest/gtest.h>

#include "core/MsgBalloonCtr.h"
#include "core/TimeCtr.h"
#include "effects/Action_ObjLoop_UpDown.h"
#include "effects/ImgScaleConverter.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "render/Resources.h"
#include "render/Sprite.h"
#include "services/sim/SimAdStage.h"
#include "testing/HeadlessBackend.h"

namespace {

using namespace cb;

bool covers(const Damage& d, IntRect px) {
    if (d.full) return true;
    for (const IntRect& r : d.rects)
        if (r.intersected(px) == px) return true;
    return false;
}

// How many damage tiles a window box reaches once grown by the two pixels of rounding margin that
// a command's bounds carry: what a change of that box may cost at most.
int tilesReached(IntRect box) {
    const int t = Damage::kDamageTile;
    const int x0 = std::max(0, box.x - 2) / t, x1 = (box.x + box.w + 1) / t;
    const int y0 = std::max(0, box.y - 2) / t, y1 = (box.y + box.h + 1) / t;
    return (x1 - x0 + 1) * (y1 - y0 + 1);
}

int tiles(const Damage& d) {
    int n = 0;
    for (const IntRect& r : d.rects)
        n += ((r.w + Damage::kDamageTile - 1) / Damage::kDamageTile) *
             ((r.h + Damage::kDamageTile - 1) / Damage::kDamageTile);
    return n;
}

class Damaged : public ::testing::Test {
public:
    void SetUp() override {
        auto b = std::make_unique<HeadlessBackend>(1920, 1080);
        backend_ = b.get();
        backend_->setDrawsPictures(true);
        Engine::create(std::move(b), {.fixedFrameMs = 1000.0 / 60});
        auto tex = std::make_shared<Texture>(64, 64);
        tex->fill32({255, 255, 255, 255});
        texture_ = tex;
        SceneObject& a = engine().createObject("A");
        a.transform().setSizeDelta({100, 100});
        a.transform().setLocalPosition({-500, 0, 0});  // window pixels 410..510, 490..590
        image_ = &a.addComponent<Image>();
        image_->setSprite(Sprite::fromTexture(tex));
        SceneObject& b2 = engine().createObject("B");
        b2.transform().setSizeDelta({640, 640});
        b2.transform().setLocalPosition({500, 0, 0});
        raw_ = &b2.addComponent<RawImage>();
        raw_->setTexture(tex);
        engine().step();
    }
    void TearDown() override { Engine::shutdown(); }
    Engine& engine() { return Engine::get(); }
    const Damage& stepped() {
        engine().step();
        return engine().lastDamage();
    }

    HeadlessBackend* backend_ = nullptr;
    TexturePtr texture_;
    Image* image_ = nullptr;
    RawImage* raw_ = nullptr;
};

TEST_F(Damaged, NothingChangedHandsNothingOver) {
    EXPECT_EQ(backend_->renderCount(), 1);
    EXPECT_TRUE(backend_->lastDamage().full) << "the first frame draws everything";
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(stepped().empty());
    EXPECT_EQ(backend_->renderCount(), 1) << "no draws for frames that changed nothing";
}

TEST_F(Damaged, AChangeDamagesWhereItWasAndWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(Damaged&)> change;
        std::vector<IntRect> mustCover;  // window pixels, y down: where it was and where it is
    };
    const IntRect imageBox{410, 490, 100, 100};
    const std::vector<Case> cases = {
        {"colour",
         [](Damaged& t) {
             t.image_->setColor({1, 0, 0, 1});
         },
         {imageBox}},
        {"move",
         [](Damaged& t) {
             t.image_->transform().setLocalPosition({-300, 0, 0});
         },
         {imageBox, IntRect{610, 490, 100, 100}}},
        {"hidden", [](Damaged& t) { t.image_->object().setActive(false); }, {imageBox}},
        {"sprite", [](Damaged& t) { t.image_->setSprite(nullptr); }, {imageBox}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        const Damage& d = stepped();
        EXPECT_FALSE(d.full);
        int most = 0;
        for (const IntRect& box : c.mustCover) {
            EXPECT_TRUE(covers(d, box)) << box.x << "," << box.y;
            most += tilesReached(box);
        }
        EXPECT_LE(tiles(d), most) << "nothing beyond the boxes' tiles";
        EXPECT_TRUE(stepped().empty()) << "and nothing the frame after";
        // Back as it was.
        image_->setColor({1, 1, 1, 1});
        image_->transform().setLocalPosition({-500, 0, 0});
        image_->object().setActive(true);
        image_->setSprite(Sprite::fromTexture(texture_));
        stepped();
    }
}

TEST_F(Damaged, AnUploadDamagesItsRectangleWhereverTheTextureShows) {
    // Texels 0..8 x 0..8 at the bottom left: on A (100 px over 64 texels) and on B (640 over 64).
    texture_->setPixel32(2, 2, {0, 0, 0, 255});
    texture_->upload({0, 0, 8, 8});
    const Damage& d = stepped();
    ASSERT_FALSE(d.full);
    EXPECT_TRUE(covers(d, {410, 578, 12, 12})) << "A's bottom-left corner";
    EXPECT_TRUE(covers(d, {1090, 780, 80, 80})) << "B's bottom-left corner";
    // At most the corners' tiles, each corner grown by a texel of its picture (1.6 px on A, 10 px on B).
    EXPECT_LE(tiles(d), tilesReached({408, 576, 16, 16}) + tilesReached({1080, 770, 100, 100}));
}

TEST_F(Damaged, PiecesNarrowToTheChangedBoxes) {
    // A move of 7 pixels: two boxes of 100 (and the rounding margin) inside their tiles.
    image_->transform().setLocalPosition({-493, 0, 0});
    const Damage& d = stepped();
    ASSERT_FALSE(d.full);
    ASSERT_FALSE(d.boxes.empty());
    IntRect reach;
    for (const IntRect& b : d.boxes) reach = reach.united(b);
    EXPECT_TRUE(reach.intersected({410, 490, 107, 100}) == IntRect({410, 490, 107, 100})) << "where it was and is";
    EXPECT_LE(reach.w, 107 + 6);  // two pixels of rounding margin a side, and the rounding
    EXPECT_LE(reach.h, 100 + 6);
    // Every piece a backend repaints lies inside the boxes' reach and inside a damaged rectangle;
    // together they hold the whole of it.
    long area = 0;
    forEachDamagedTile(d, 1920, 1080, [&](IntRect piece) {
        EXPECT_TRUE(piece.intersected(reach) == piece);
        EXPECT_TRUE(covers(d, piece));
        area += long(piece.w) * piece.h;
    });
    EXPECT_EQ(area, long(reach.w) * reach.h) << "one box's reach, cut at the pieces' edges";
    EXPECT_TRUE(d.tight({0, 0, 64, 64}).empty()) << "a piece no box reaches";
    EXPECT_TRUE(Damage::whole().tight({0, 0, 64, 64}) == IntRect({0, 0, 64, 64}));
}

// A change over most of the window but not all of it (the finder's spots over a fine grid's whole
// paper beside the tool column) repaints its own tiles, not the whole window.
TEST_F(Damaged, AChangeOverMostOfTheWindowRepaintsItsTilesAlone) {
    SceneObject& big = engine().createObject("Big");
    big.transform().setSizeDelta({1600, 1000});
    big.transform().setLocalPosition({150, 0, 0});  // window pixels 310..1910, 40..1040
    auto& layer = big.addComponent<RawImage>();
    layer.setTexture(texture_);
    engine().step();
    layer.setColor({1, 1, 1, 0.5f});
    const Damage& d = stepped();
    ASSERT_FALSE(d.full);
    EXPECT_EQ(tiles(d), tilesReached({310, 40, 1600, 1000}));
    EXPECT_FALSE(covers(d, {0, 0, 256, 1080})) << "the column left of it is as it was";
}

TEST_F(Damaged, AWindowResizeOrACameraMoveRedrawsEverything) {
    backend_->setScreenSize(1280, 720);
    EXPECT_TRUE(stepped().full);
    EXPECT_TRUE(stepped().empty());
    engine().camera().setPosition({10, 0, -10});
    EXPECT_TRUE(stepped().full);
}

// A window run played through without waiting: the backend's waits move a clock of the test's
// own, the pacing wait by a frame and the sleep by its whole timeout (no input ever comes).
class WindowRun : public ::testing::Test {
protected:
    struct Clock : cb::Clock {
        double wall = 0, skipped = 0;
        double now() override { return wall - skipped; }
        void skip(double s) override { skipped += s; }
    };
    struct Backend : HeadlessBackend {
        Clock* clock = nullptr;
        int sleeps = 0;
        std::function<void()> onSleep;
        bool drawsPictures() const override { return true; }
        std::vector<int> paces;  // the frame rate of each pacing wait
        void waitForNextFrame(int fps) override {
            paces.push_back(fps);
            clock->wall += 1.0 / fps;
        }
        void waitForInput(double timeout) override {
            ++sleeps;
            if (onSleep) onSleep();
            clock->wall += timeout;
        }
    };

    void SetUp() override {
        Resources::setRoot(CB_TEST_ASSET_DIR);  // the app's state loads its stamp picture
        auto b = std::make_unique<Backend>();
        backend_ = b.get();
        Engine::create(std::move(b), {.clock = [this] {
                           auto c = std::make_unique<Clock>();
                           backend_->clock = c.get();
                           return c;
                       }});
        engine().createObject("Clock").addComponent<TimeCtr>();
        SimAdStage::instance().resetForTest();
    }
    void TearDown() override {
        SimAdStage::instance().resetForTest();
        Engine::shutdown();
    }
    Engine& engine() { return Engine::get(); }
    // Runs the window loop; `frame` runs ahead of each frame and says whether to go on.
    void runWhile(const std::function<bool()>& frame) {
        engine().run([&] {
            if (!frame()) engine().quit();
        });
    }

    Backend* backend_ = nullptr;
};

TEST_F(WindowRun, ABalloonHidesOnTimeAndTheWindowSleepsOnlyAfterwards) {
    SceneObject& balloon = engine().createObject("Balloon");
    balloon.addChild("Text").addComponent<Text>();
    auto& ctr = balloon.addComponent<MsgBalloonCtr>();
    int frame = 0, shownAt = -1, hiddenAt = -1, sleepsBefore = 0, sleepsWhileShown = 0;
    backend_->onSleep = [&] {
        if (shownAt >= 0 && hiddenAt < 0) ++sleepsWhileShown;
    };
    runWhile([&] {
        ++frame;
        if (frame == 4) {
            sleepsBefore = backend_->sleeps;
            ctr.SetMsg("hello");
            shownAt = frame;
        }
        if (shownAt >= 0 && hiddenAt < 0 && !balloon.activeSelf()) hiddenAt = frame;
        return frame < 600 && (hiddenAt < 0 || frame < hiddenAt + 3);
    });
    EXPECT_GT(sleepsBefore, 0) << "with nothing to do the window sleeps";
    ASSERT_GT(hiddenAt, 0) << "the balloon hid";
    EXPECT_EQ(sleepsWhileShown, 0) << "no sleep while its two seconds ran";
    // 2000 ms at 16 ms a frame (the frame clock's arithmetic at 60 fps).
    EXPECT_NEAR(hiddenAt - shownAt, 126, 3);
    EXPECT_GT(backend_->sleeps, sleepsBefore) << "asleep again once it hid";
}

TEST_F(WindowRun, AnAdvertsCountdownEndsWhileNothingElseMoves) {
    bool ended = false;
    int frame = 0, shownAt = -1, endedAt = -1, sleepsWhileShown = 0;
    backend_->onSleep = [&] {
        if (shownAt >= 0 && endedAt < 0) ++sleepsWhileShown;
    };
    runWhile([&] {
        ++frame;
        if (frame == 3) {
            SimAdStage::Overlay ad;
            ad.title = "Ad";
            ad.lengthMs = 1000;
            ad.onEnd = [&] { ended = true; };
            EXPECT_TRUE(SimAdStage::instance().showOverlay(ad));
            shownAt = frame;
        }
        if (ended && endedAt < 0) endedAt = frame;
        return frame < 400 && endedAt < 0;
    });
    ASSERT_GT(endedAt, 0) << "the countdown ended";
    EXPECT_EQ(sleepsWhileShown, 0) << "the countdown kept the window awake";
    EXPECT_NEAR(endedAt - shownAt, 61, 3);
}

// Asks for frames at the full rate while `on`.
struct Ticker : Component {
    bool on = false;
    void update() override {
        if (on) Engine::get().requestFrame();
    }
};

// A padlock as the selection screen shows it: 150 units, breathing between 0.96 and 1.08.
ImgScaleConverter& breathingLock(Engine& engine) {
    SceneObject& lock = engine.createObject("Lock");
    lock.transform().setSizeDelta({150, 150});
    lock.addComponent<Image>();
    return lock.addComponent<ImgScaleConverter>(0, 0.004f, 1.08f, 0.96f);
}

TEST_F(WindowRun, GentleAnimationsPaceTheWindowAtTheirOwnRateAndKeepTheirPace) {
    ImgScaleConverter& breath = breathingLock(engine());
    Ticker& ticker = engine().createObject("Ticker").addComponent<Ticker>();
    int frame = 0, flips = 0, fullFrom = -1;
    bool state = true;
    double fullAt = 0;
    runWhile([&] {
        ++frame;
        if (breath.bState != state) ++flips, state = breath.bState;
        const double now = backend_->clock->now();
        if (fullFrom < 0 && now >= 3.0) {
            ticker.on = true;  // something else now counts: the full rate again
            fullFrom = frame;
            fullAt = now;
        }
        return fullFrom < 0 || now < fullAt + 1.0;
    });
    EXPECT_EQ(backend_->sleeps, 0) << "the breathing keeps the window awake";
    // Its edges move 0.5 * 0.004 * 60 * 150 = 18 units (pixels at 1080 rows) a second.
    ASSERT_GT(fullFrom, 10);
    EXPECT_NEAR(fullFrom, 3 * 18, 3) << "about 18 frames a second";
    for (int i = 5; i < fullFrom - 1; ++i) EXPECT_EQ(backend_->paces[size_t(i)], 18) << "wait " << i;
    // Three seconds are 180 steps, six swings of 30 steps (the float sum may take one more).
    EXPECT_NEAR(flips, 6, 1) << "breathing at its own pace, whatever the frame rate";
    EXPECT_EQ(backend_->paces.back(), 60);
    EXPECT_NEAR(frame - fullFrom, 60, 3);
}

TEST(GentleRate, FollowsThePixelsAMotionCrossesAndYieldsToTheFullRate) {
    struct Case {
        int width, height;
        bool plain, touch, routine;
        int rate;
    };
    const Case cases[] = {
        {1920, 1080, false, false, false, 20},  // the title's bob: 12 units in 600 ms, 20 px a second
        {3840, 2160, false, false, false, 40},
        {2532, 1170, false, false, false, 22},                     // a phone at 3x: 21.7 px a second
        {1280, 720, false, false, false, Engine::kGentleMinRate},  // 13.3 px a second, at the floor
        {1920, 1080, true, false, false, 60},                      // a plain request beside it
        {1920, 1080, false, true, false, 60},                      // a finger down
        {1920, 1080, false, false, true, 60},                      // a routine running
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Resources::setRoot(CB_TEST_ASSET_DIR);
        Engine& e = Engine::create(std::make_unique<HeadlessBackend>(c.width, c.height), {.fixedFrameMs = 16.6667});
        e.createObject("Clock").addComponent<TimeCtr>();
        e.createObject("Bob").addComponent<Action_ObjLoop_UpDown>(12.0f, 1200);
        e.createObject("Ticker").addComponent<Ticker>().on = c.plain;
        if (c.routine)
            e.startRoutine([]() -> Routine {
                for (;;) co_await NextFrame{};
            }());
        if (c.touch) e.input().fingerDown(1, {10, 10});
        e.step();
        e.step();
        EXPECT_TRUE(e.wantsNextFrame());
        EXPECT_EQ(e.nextFrameRate(), c.rate);
        Engine::shutdown();
    }
}

}  // namespace
