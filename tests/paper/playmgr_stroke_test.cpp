// Stroke input through the event system: presses pick and paint, drags stamp a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "paper/PaperTestSupport.h"

using namespace papertest;

namespace {
constexpr cb::Color kRed{1, 0, 0, 1};
}

class StrokeTest : public PlayFixture {
protected:
    void open(const Map& m) {
        writeSketch(m);
        buildScreen();
        wireInput();
        openSketch();
        setColor(3, kRed);
        G_Data::Instance().nElipsedTime = 16;
    }
    void press(cb::Vec2 paper) {
        engine_->input().fingerDown(0, screenOfPaper(paper));
        engine_->step();
    }
    void move(cb::Vec2 paper) {
        engine_->input().fingerMove(0, screenOfPaper(paper));
        engine_->step();
    }
    void release(cb::Vec2 paper) {
        engine_->input().fingerUp(0, screenOfPaper(paper));
        engine_->step();
    }
    // Columns painted in one row.
    std::set<int> columns(int y) {
        std::set<int> out;
        for (auto [x, py] : painted()) {
            EXPECT_EQ(py, y) << "pixel off the row at " << x;
            out.insert(x);
        }
        return out;
    }
};

// One-texel stamps of a 40 x 40 texture: every stamp at p paints the single pixel
// (trunc(p.x - 10), trunc(p.y - 10)), so the painted pixels are the stamp positions.
TEST_F(StrokeTest, CrayonAndMarkerRunsFromTheExamples) {
    open(Map(kW, kH));
    G_Data::Instance().txBrush = stamp(40, 40, [](int x, int y) { return x == 0 && y == 0; });
    struct Case {
        G_Def::TOOLS tool;
        int stamps;  // before the final one at b
        float step;
    };
    for (Case c : {Case{G_Def::TOOLS::CRAYON, 12, 8.0f}, Case{G_Def::TOOLS::MARKER, 62, 1.6f}}) {
        SCOPED_TRACE(int(c.tool));
        pm_->DoClear_Paper();
        G_Data::Instance().eSelectTool = c.tool;
        press({100.25f, 300.25f});
        pm_->DoClear_Paper();  // keep only the drag's stamps
        const int uploads = pm_->txPaper->uploadCount();
        move({200.25f, 300.25f});
        EXPECT_EQ(pm_->txPaper->uploadCount(), uploads + 1) << "one upload for the whole movement";
        std::set<int> want;
        for (int i = 0; i < c.stamps; ++i) want.insert(int(100.25f + c.step * float(i) - 10.0f));
        want.insert(190);
        EXPECT_EQ(columns(290), want);
        release({200.25f, 300.25f});
    }
}

TEST_F(StrokeTest, ShortMovementPaintsOnlyTheStampAtTheEnd) {
    open(Map(kW, kH));
    G_Data::Instance().txBrush = stamp(40, 40, [](int x, int y) { return x == 0 && y == 0; });
    press({100.25f, 300.25f});
    pm_->DoClear_Paper();
    move({105.25f, 303.25f});  // under one step (8) both ways
    EXPECT_EQ(columns(293), (std::set<int>{95}));
}

TEST_F(StrokeTest, StrokeAcrossALineNeverPaintsTheNextRegion) {
    Map m(kW, kH);
    m.rect(400, 0, 405, kH - 1);
    open(m);
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    press({300.5f, 500.5f});
    for (float x = 320; x <= 600; x += 40) move({x, 500.5f});
    for (int y = 480; y < 520; ++y) {
        for (int x = 400; x < kW; ++x) ASSERT_EQ(pm_->txPaper->getPixel32(x, y), kWhite) << x << "," << y;
    }
    EXPECT_EQ(pm_->txPaper->getPixel32(399, 500), cb::toRgba8(kRed));
}

TEST_F(StrokeTest, PressOnALinePaintsIntoTheRegionPickedBefore) {
    Map m(kW, kH);
    m.rect(400, 0, 405, kH - 1);
    open(m);
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    // Before any pick: a press on the line and the drags after it paint nothing.
    press({402.5f, 500.5f});
    move({380.5f, 500.5f});
    move({420.5f, 500.5f});
    release({420.5f, 500.5f});
    EXPECT_EQ(pm_->cPickPart, nullptr);
    EXPECT_TRUE(painted().empty());
    // Pick the right region, then press on the line: the right region is painted beside it.
    press({700.5f, 200.5f});
    release({700.5f, 200.5f});
    pm_->DoClear_Paper();
    press({402.5f, 500.5f});
    EXPECT_EQ(pm_->cPickPart, (*pm_->listPaperPart)[1]);
    EXPECT_EQ(pm_->txPaper->getPixel32(410, 500), cb::toRgba8(kRed));
    EXPECT_EQ(pm_->txPaper->getPixel32(398, 500), kWhite);
}

TEST_F(StrokeTest, PaintFillsOnPressAndDragsOnlyCountTowardsTheWindow) {
    Map m(kW, kH);
    m.rect(400, 0, 405, kH - 1);
    open(m);
    G_Data::Instance().eSelectTool = G_Def::TOOLS::PAINT;
    press({100, 100});
    EXPECT_EQ(pm_->txPaper->getPixel32(0, 0), cb::toRgba8(kRed));
    EXPECT_EQ(pm_->txPaper->getPixel32(399, kH - 1), cb::toRgba8(kRed));
    EXPECT_EQ(pm_->txPaper->getPixel32(406, 0), kWhite);
    pm_->DoClear_Paper();
    pm_->bReDrawCtr[5] = 1;
    for (int i = 1; i <= 19; ++i) move({100.0f + float(i), 100});
    EXPECT_TRUE(painted().empty());
    EXPECT_EQ(pm_->nReDrawCtrCount, 19);
    EXPECT_EQ(pm_->bReDrawCtr[5], 1);
    move({130, 100});
    EXPECT_EQ(pm_->nReDrawCtrCount, 0);
    EXPECT_EQ(pm_->bReDrawCtr[5], 0) << "the twentieth movement opens a new brush window";
}

TEST_F(StrokeTest, TwoFingersAndTheNext200MsIgnorePressesAndDrags) {
    open(Map(kW, kH));
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    auto& in = engine_->input();
    in.fingerDown(0, screenOfPaper({500, 500}));
    in.fingerDown(1, screenOfPaper({700, 500}));
    engine_->step();
    EXPECT_TRUE(pm_->m_bZoomMode);
    in.fingerMove(0, screenOfPaper({520, 500}));
    engine_->step();
    in.fingerUp(1, screenOfPaper({700, 500}));
    engine_->step();  // still two touches this frame (one ending)
    in.fingerMove(0, screenOfPaper({560, 500}));
    engine_->step();
    in.fingerUp(0, screenOfPaper({560, 500}));
    engine_->step();
    EXPECT_TRUE(painted().empty());
    // Presses within 200 ms of the last two-finger frame are ignored (16 ms a frame).
    int frames = 2;  // counted since the last frame with two touches
    while (pm_->m_bZoomMode) {
        press({300.5f, 300.5f});
        move({340.5f, 300.5f});
        release({340.5f, 300.5f});
        frames += 3;
        ASSERT_LT(frames, 40);
        if (pm_->m_bZoomMode) {
            EXPECT_TRUE(painted().empty()) << "after " << frames << " frames";
        }
    }
    EXPECT_GE(int64_t(frames - 1) * 16, 200 - 16);
    press({300.5f, 300.5f});
    EXPECT_FALSE(painted().empty());
}

// The blending brush counts drags towards its 20-movement window. A mouse or a fast touch panel
// sends several motion events a frame; they make one drag, so the stroke paints exactly as with one
// event a frame and the blend stays.
TEST_F(StrokeTest, SeveralMotionEventsInAFrameAreOneDrag) {
    open(Map(kW, kH));
    G_Data::Instance().eSelectTool = G_Def::TOOLS::BRUSH;
    G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    auto stroke = [&](int eventsPerFrame) {
        pm_->DoClear_Paper();
        press({300.5f, 300.5f});
        for (int f = 1; f <= 40; ++f) {
            for (int k = 1; k <= eventsPerFrame; ++k)
                engine_->input().fingerMove(
                    0, screenOfPaper({300.5f + 2.0f * (float(f - 1) + float(k) / float(eventsPerFrame)), 300.5f}));
            engine_->step();
        }
        const int count = pm_->nReDrawCtrCount;
        release({380.5f, 300.5f});
        return std::pair{std::vector<cb::Rgba8>(pm_->txPaper->pixels().begin(), pm_->txPaper->pixels().end()), count};
    };
    const auto one = stroke(1);
    const auto four = stroke(4);
    EXPECT_EQ(four.second, one.second) << "drags counted towards the brush window";
    EXPECT_TRUE(four.first == one.first) << "the stroke painted differently with four motion events a frame";
    const cb::Rgba8 centre = pm_->txPaper->getPixel32(340, 300);
    EXPECT_GT(centre.g, 0) << "the brush's blend with the white paper is gone";
}

// A window that changes size under a stroke moves the picture under the finger: the stroke goes
// on from where the finger now is on the paper, with no line from where it was on the old picture
// (one-texel stamps: every painted pixel is a stamp position). A finger that does not move keeps
// its place in the window, so the stroke resumes under it, not somewhere the old height implies.
TEST_F(StrokeTest, AStrokeAcrossAResizeResumesUnderTheFinger) {
    open(Map(kW, kH));
    G_Data::Instance().txBrush = stamp(40, 40, [](int x, int y) { return x == 0 && y == 0; });
    press({400.25f, 500.25f});
    move({440.25f, 500.25f});
    const cb::Vec2 finger = screenOfPaper({440.25f, 500.25f});
    const float fromTop = 1080 - finger.y;
    backend_->setScreenSize(1920, 960);
    engine_->step();
    // The paper point the unmoved finger is over in the resized window.
    auto paperUnder = [&](cb::Vec2 screen) {
        return pm_->GetPaperByPoint(engine_->camera().screenToWorld({screen.x, screen.y, 0}).xy());
    };
    const cb::Vec2 resumed = paperUnder({finger.x, 960 - fromTop});
    ASSERT_GT(std::abs(resumed.y - 500.25f), 40.0f) << "the picture did not move under the finger";
    const cb::Vec2 end{finger.x + 40, 960 - fromTop};
    engine_->input().fingerMove(0, end);
    engine_->step();
    engine_->input().fingerUp(0, end);
    engine_->step();
    std::set<int> rows;
    for (auto [x, y] : painted()) rows.insert(y);
    EXPECT_EQ(rows, (std::set<int>{int(resumed.y - 10.0f), 490}));
}

// A movement in any direction stamps along the line it drew, no further apart than along x or y:
// one-texel stamps (every painted pixel is a stamp position, within a pixel of truncation), ordered
// along the movement. The run's stamps are at most a step apart; only the stamp at b may be up to
// two steps after the last of the run, as it is along an axis.
TEST_F(StrokeTest, StampsAlongEveryDirectionAreNoFurtherApartThanAlongAnAxis) {
    open(Map(kW, kH));
    G_Data::Instance().txBrush = stamp(40, 40, [](int x, int y) { return x == 0 && y == 0; });
    const cb::Vec2 a{600.25f, 500.25f};
    struct Tool {
        G_Def::TOOLS tool;
        float step;
    };
    constexpr float kSlack = 1.5f;  // truncation of both ends of a gap to whole pixels
    for (Tool t : {Tool{G_Def::TOOLS::CRAYON, 8.0f}, Tool{G_Def::TOOLS::MARKER, 1.6f}}) {
        G_Data::Instance().eSelectTool = t.tool;
        for (float degrees : {0.0f, 20.0f, 30.0f, 45.0f, 60.0f, 90.0f, 135.0f, 200.0f, 225.0f, 315.0f}) {
            for (float length : {37.0f, 150.0f}) {
                SCOPED_TRACE(::testing::Message()
                             << "tool " << int(t.tool) << ", " << degrees << " degrees, " << length);
                const float rad = degrees * 3.14159265f / 180.0f;
                const cb::Vec2 u{std::cos(rad), std::sin(rad)};
                const cb::Vec2 b{a.x + u.x * length, a.y + u.y * length};
                press(a);
                pm_->DoClear_Paper();
                move(b);
                release(b);
                std::vector<float> along;
                for (auto [x, y] : painted()) {
                    const float px = float(x) + 10.5f - a.x, py = float(y) + 10.5f - a.y;
                    EXPECT_LE(std::fabs(px * u.y - py * u.x), kSlack) << "a stamp off the line at " << x << "," << y;
                    along.push_back(px * u.x + py * u.y);
                }
                std::sort(along.begin(), along.end());
                ASSERT_GE(along.size(), 2u);
                EXPECT_LE(along.front(), kSlack) << "the run starts at a";
                EXPECT_GE(along.back(), length - kSlack) << "the movement ends with a stamp at b";
                for (size_t i = 1; i + 1 < along.size(); ++i)
                    EXPECT_LE(along[i] - along[i - 1], t.step + kSlack) << "a gap in the run after stamp " << i;
                EXPECT_LE(along.back() - along[along.size() - 2], 2 * t.step + kSlack) << "the gap before b";
            }
        }
    }
}
