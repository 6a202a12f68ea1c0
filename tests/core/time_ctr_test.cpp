// The frame clock: whole milliseconds per frame at steady rates, the first frame, time scale, and
// resume after a pause.
#include <gtest/gtest.h>

#include <cmath>

#include "core/G_Data.h"
#include "core/TimeCtr.h"
#include "platform/EngineTestSupport.h"
#include "testing/HeadlessBackend.h"

using namespace cb;

namespace {

class FrameClock : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        G_Data::ResetForTest();
    }
    void TearDown() override {
        G_Data::ResetForTest();
        EngineFixture::TearDown();
    }
    TimeCtr& addClock() { return engine().createObject("Clock").addComponent<TimeCtr>(); }
    FixedClock& clock() { return dynamic_cast<FixedClock&>(engine().time().clock()); }
    int64_t elapsed() { return G_Data::Instance().nElipsedTime; }
};

}  // namespace

TEST_F(FrameClock, SteadyRatesGiveSixteenThirtyThreeAndFortyNine) {
    struct Case {
        int fps;
        int64_t want;
    };
    const Case cases[] = {{60, 16}, {30, 33}, {20, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        // A fresh engine per rate, its clock starting at zero.
        Engine::shutdown();
        engine_ = &Engine::create(std::make_unique<HeadlessBackend>(), {.fixedFrameMs = 1000.0 / c.fps});
        TimeCtr& t = addClock();
        EXPECT_EQ(engine().time().targetFrameRate(), 60) << "the clock asks for 60 frames per second";
        engine().step();  // the first frame also counts the time before it
        for (int i = 0; i < 200; ++i) {
            engine().step();
            ASSERT_EQ(elapsed(), c.want) << "frame " << i;
        }
        EXPECT_NEAR(t.myDelta, 1.0f / c.fps, 1e-4f);
    }
}

TEST_F(FrameClock, TheFirstFrameCountsFromTimeZero) {
    // Two seconds pass before the clock's first frame: a third of them shows in the first value.
    clock().advance(2.0);
    addClock();
    engine().step();
    auto& time = engine().time();
    float sum = (time.deltaTime() + time.smoothDeltaTime()) + time.realtimeSinceStartup();
    EXPECT_EQ(elapsed(), int64_t(sum * 0.33333f * 1000.0f));
    EXPECT_GT(elapsed(), 666);
}

TEST_F(FrameClock, TimeScaleScalesTheClocksOwnMeasurement) {
    TimeCtr& t = addClock();
    for (int i = 0; i < 20; ++i) engine().step();
    engine().time().setTimeScale(0.5f);
    engine().step();
    EXPECT_NEAR(t.myDelta, 0.5f / 60.0f, 1e-5f);
    for (int i = 0; i < 60; ++i) engine().step();
    EXPECT_EQ(elapsed(), 8);  // 3 x 8.33 ms x 0.33333
    engine().time().setTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) engine().step();
    EXPECT_EQ(elapsed(), 0);
}

TEST_F(FrameClock, ResumeSetsZeroAndTheNextFrameCountsFromTheResume) {
    TimeCtr& t = addClock();
    for (int i = 0; i < 30; ++i) engine().step();
    ASSERT_EQ(elapsed(), 16);

    engine().setPaused(true);
    EXPECT_EQ(elapsed(), 16) << "pausing changes nothing";
    clock().advance(10.0);  // ten seconds in the background
    engine().setPaused(false);
    EXPECT_EQ(elapsed(), 0) << "resume clears the value at once";
    EXPECT_FLOAT_EQ(t.lastFrame, engine().time().realtimeSinceStartup());
    EXPECT_FLOAT_EQ(t.currentFrame, engine().time().realtimeSinceStartup());
    EXPECT_FLOAT_EQ(t.myDelta, engine().time().smoothDeltaTime());

    engine().step();
    // The clock's own measurement covers only the frame since the resume; the engine's two
    // durations are whatever the engine reports for that frame.
    EXPECT_NEAR(t.myDelta, 1.0f / 60.0f, 1e-4f);
    auto& time = engine().time();
    float sum = (time.deltaTime() + time.smoothDeltaTime()) + t.myDelta;
    EXPECT_EQ(elapsed(), int64_t(sum * 0.33333f * 1000.0f));
    EXPECT_LT(elapsed(), 300) << "ten seconds in the background are not counted";
}

TEST_F(FrameClock, EveryFrameWritesTheValueEvenWhenAReaderChangedIt) {
    addClock();
    engine().step();
    G_Data::Instance().nElipsedTime = 12345;
    engine().step();
    EXPECT_EQ(elapsed(), 16);
}
