// G_Function: the time text, the pointer in world units, Change_Pos, the wall-clock time-out and
// the tweens with their end values, worked values and odd inputs.
#include <gtest/gtest.h>

#include <string>

#include "core/G_Function.h"
#include "platform/EngineTestSupport.h"
#include "engine/SceneObject.h"

using namespace cb;

TEST(GetTimeString, FormsAndRanges) {
    struct Case {
        int ms, type;
        bool secView;
        const char* want;
    };
    // 3,600,000 + 120,000 + 5,000 = 3,725,000 ms. Two minutes and five seconds are single digits,
    // so the cases show the padding to "02" and "05".
    const int h1m2s5 = 3600000 + 2 * 60000 + 5000;
    // The leading unit is not padded and the units after it take two digits. Part seconds are cut
    // off, not rounded: 9999 ms gives "9". Leaving the seconds out works only from one hour up,
    // and a type other than 0, 1 or 2 gives an empty string.
    const Case cases[] = {
        {h1m2s5, 0, true, "1:02:05"},
        {h1m2s5, 1, true, "1h02m05s"},
        {h1m2s5, 2, true, "1시간02분05초"},
        {h1m2s5, 0, false, "1:02"},
        {h1m2s5, 1, false, "1h02m"},
        {h1m2s5, 2, false, "1시간02분"},
        {65000, 0, true, "1:05"},
        {65000, 1, false, "1m05s"},  // below an hour the seconds always show
        {65000, 2, true, "1분05초"},
        {9999, 0, true, "9"},
        {9999, 1, true, "9s"},
        {9999, 2, true, "9초"},
        {0, 0, true, "0"},
        {0, 1, true, "0s"},
        {3600000, 0, false, "1:00"},
        {3600000, 0, true, "1:00:00"},
        {59999, 1, true, "59s"},
        {60000, 2, true, "1분00초"},
        {600000 + 7000, 0, true, "10:07"},
        {100 * 3600000, 0, false, "100:00"},  // hours are not bounded
        {36000000 + 59 * 60000 + 9000, 1, true, "10h59m09s"},
        {h1m2s5, 3, true, ""},
        {65000, -1, true, ""},
        {0, 7, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(G_Function::Instance().GetTimeString(c.ms, c.type, c.secView), c.want)
            << c.ms << " ms, form " << c.type << (c.secView ? " with" : " without") << " seconds";
}

TEST(G_FunctionSingleton, InstanceIsCreatedOnceAndHalfPiIsSinglePrecision) {
    EXPECT_EQ(&G_Function::Instance(), &G_Function::Instance());
    // The comparison is exact: the float nearest to half of pi differs from the double value in
    // the eighth decimal, so a double constant would fail here.
    EXPECT_EQ(G_Function::fHarf_PI, 1.5707963705062866f);
}

TEST(ScaleObj, WorkedValuesAndEndValues) {
    auto& g = G_Function::Instance();
    struct Case {
        int64_t t;
        float a, b;
        int64_t play;
        int code;
        float want;
    };
    // With u = t / play, code 0 is linear, code 1 eases in by 1 - cos(u * pi/2) and code 2 eases
    // out by sin(u * pi/2). For u = 0.5 from 0 to 100 that is 50, 29.289 and 70.711. Falling from
    // 1 to 0 at u = 50/300, code 1 gives cos(15 degrees) = 0.96593.
    const Case cases[] = {
        {250, 0, 100, 500, 0, 50.0f},
        {250, 0, 100, 500, 1, 29.289f},
        {250, 0, 100, 500, 2, 70.711f},
        {100, 0, 100, 400, 1, 7.612f},
        {100, 0, 100, 400, 2, 38.268f},
        {50, 1, 0, 300, 1, 0.96593f},
        {150, 1, 0, 300, 1, 0.70711f},
        // The end value exactly at the end time and after it, for every code.
        {500, 0, 100, 500, 0, 100.0f},
        {500, 0, 100, 500, 1, 100.0f},
        {500, 0, 100, 500, 2, 100.0f},
        {501, 0, 100, 500, 7, 100.0f},
        {1000000, 3, -4, 500, 0, -4.0f},
        // No duration: the end value for every elapsed time from 0.
        {0, 0, 100, 0, 0, 100.0f},
        {0, 0, 100, 0, 2, 100.0f},
        {10, 5, 6, 0, 1, 6.0f},
        // Other codes: 0 until the end.
        {250, 10, 100, 500, 3, 0.0f},
        {250, 10, 100, 500, -1, 0.0f},
        // Negative time: no lower clamp.
        {-250, 0, 100, 500, 0, -50.0f},
        {-250, 0, 100, 500, 2, -70.711f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(g.ScaleObj(c.t, c.a, c.b, c.play, c.code), c.want, 1e-3f)
            << "t " << c.t << " of " << c.play << ", code " << c.code;
}

TEST(MoveObj, CubicCurveAndZJumpAtTheEnd) {
    auto& g = G_Function::Instance();
    const Vec3 a{0, 0, 5}, b{100, 200, 9};
    struct Case {
        int64_t t;
        int code;
        Vec3 want;
    };
    const Case cases[] = {
        {250, 1, {12.5f, 25, 5}},  // u^3 = 0.125; z stays at the start
        {250, 0, {50, 100, 5}},
        {250, 2, {70.711f, 141.421f, 5}},
        {499, 1, {99.4012f, 198.8024f, 5}},
        {500, 1, {100, 200, 9}},  // z jumps to the end z only at the end time
        {900, 0, {100, 200, 9}},
        {250, 4, {0, 0, 0}},
        {500, 4, {100, 200, 9}},
        {-250, 0, {-50, -100, 5}},
    };
    for (const Case& c : cases) {
        Vec3 v = g.MoveObj(c.t, a, b, 500, c.code);
        SCOPED_TRACE(testing::Message() << "t " << c.t << ", code " << c.code);
        EXPECT_NEAR(v.x, c.want.x, 2e-3f);
        EXPECT_NEAR(v.y, c.want.y, 2e-3f);
        EXPECT_EQ(v.z, c.want.z);
    }
    Vec3 zero = g.MoveObj(0, a, b, 0, 2);
    EXPECT_EQ(zero, b);
}

TEST(Tweens, DateTimeOverloadsFollowTheLocalClock) {
    auto& g = G_Function::Instance();
    const DateTime start{2024, 3, 1, 12, 0, 0, 0};
    // These overloads take a start time and read the clock themselves. Fixing the clock 250 ms
    // after the start gives u = 0.5, the same worked values as above.
    DateTime::setNowForTest(start.addMilliseconds(250));
    EXPECT_NEAR(g.ScaleObj(start, 0, 100, 500, 2), 70.711f, 1e-3f);
    EXPECT_NEAR(g.MoveObj(start, {0, 0, 5}, {100, 200, 9}, 500, 1).x, 12.5f, 1e-3f);
    // A start in the future: negative elapsed time, no clamp.
    EXPECT_NEAR(g.ScaleObj(start.addMilliseconds(500), 0, 100, 500, 0), -50.0f, 1e-3f);
    DateTime::setNowForTest(start.addMilliseconds(500));
    EXPECT_EQ(g.ScaleObj(start, 0, 100, 500, 1), 100.0f);
    EXPECT_EQ(g.MoveObj(start, {0, 0, 5}, {100, 200, 9}, 500, 1), (Vec3{100, 200, 9}));
    // Moving the clock back moves the result back.
    DateTime::setNowForTest(start.addMilliseconds(100));
    EXPECT_NEAR(g.ScaleObj(start, 0, 100, 400, 2), 38.268f, 1e-3f);
    // The fixed time is static state that outlives the test, so it is cleared for the tests that
    // follow.
    DateTime::setNowForTest(std::nullopt);
}

TEST(CheckTimeOver, ZeroIsOverAtOnceAndAFutureStartWaits) {
    auto& g = G_Function::Instance();
    const DateTime now{2025, 12, 31, 23, 59, 59, 900};
    DateTime::setNowForTest(now);
    // Time is over once elapsed >= limit: 0 >= 0 holds, 0 >= 1 does not, and 1 >= 1 holds again.
    EXPECT_TRUE(g.CheckTimeOver(now, 0));
    EXPECT_FALSE(g.CheckTimeOver(now, 1));
    EXPECT_TRUE(g.CheckTimeOver(now.addMilliseconds(-1), 1));

    const DateTime future = now.addMilliseconds(1000);  // crosses into the new year
    // The elapsed time is -1000 ms here, which is below even a limit of 0.
    EXPECT_FALSE(g.CheckTimeOver(future, 0));
    EXPECT_FALSE(g.CheckTimeOver(future, 500));
    // 1499 ms later the start lies 499 ms back, one short of the limit; the next millisecond makes
    // it exactly 500.
    DateTime::advanceNowForTest(1499);
    EXPECT_FALSE(g.CheckTimeOver(future, 500));
    DateTime::advanceNowForTest(1);
    EXPECT_TRUE(g.CheckTimeOver(future, 500));
    DateTime::setNowForTest(std::nullopt);
}

TEST(Change_Pos, LandsOnTheWorldPointWithTheGivenLocalDepth) {
    SceneObject parent("P");
    parent.transform().setLocalPosition({100, 50, 7});
    parent.transform().setLocalScale({2, 2, 1});
    SceneObject& child = parent.addChild("C");
    child.transform().setLocalPosition({1, 1, -4});
    // The parent's offset and scale are undone for x and y: (300 - 100) / 2 = 100 and (-50 - 50) /
    // 2 = -50. The 3 replaces the child's local z of -4 directly, so its world z becomes 7 + 3 =
    // 10.
    G_Function::Instance().Change_Pos(child.transform(), {300, -50, 3});
    Vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 300, 1e-3f);
    EXPECT_NEAR(world.y, -50, 1e-3f);
    EXPECT_EQ(child.transform().localPosition().z, 3.0f) << "the local z is vPos.z, not the world z";
    EXPECT_NEAR(child.transform().localPosition().x, 100, 1e-3f);
    EXPECT_NEAR(child.transform().localPosition().y, -50, 1e-3f);

    // At the top of the hierarchy local and world agree.
    SceneObject top("T");
    G_Function::Instance().Change_Pos(top.transform(), {1, 2, 3});
    EXPECT_EQ(top.transform().localPosition(), (Vec3{1, 2, 3}));
}

class GetMousePos : public enginetest::EngineFixture {};

TEST_F(GetMousePos, PointerInWorldUnitsWithZeroDepth) {
    engine().camera().setPosition({0, 0, -10});
    // The touch is 200 right of and 100 below the screen centre at (960, 540). With the camera at
    // x = y = 0, those pixels are the same number of world units.
    engine().input().fingerDown(0, {960 + 200, 540 - 100});
    // A frame runs between the touch and the read so that the engine takes in the new pointer
    // position.
    engine().step();
    Vec3 p = G_Function::Instance().GetMousePos();
    EXPECT_NEAR(p.x, 200, 1e-3f);
    EXPECT_NEAR(p.y, -100, 1e-3f);
    EXPECT_EQ(p.z, 0.0f);

    // On a 4:3 screen the letterbox bands shift the picture.
    backend().setScreenSize(1024, 768);
    engine().camera().setPosition({50, 0, 30});
    // A 16:9 picture 1024 wide is 576 high, leaving bands of (768 - 576) / 2 = 96. So y = 96 is
    // the picture's bottom edge, world y -540, and x = 512 is its centre, the camera's x of 50.
    // The camera's z of 30 must not reach the result.
    engine().input().fingerMove(0, {512, 96});
    engine().step();
    p = G_Function::Instance().GetMousePos();
    EXPECT_NEAR(p.x, 50, 1e-2f);
    EXPECT_NEAR(p.y, -540, 1e-2f);
    EXPECT_EQ(p.z, 0.0f);
}
