// The finder of spots left white: on a sketch filled except for known regions it counts and shows
// exactly those, pans a zoomed paper to the nearest unless one is in view, and celebrates when none
// is left.
#include <gtest/gtest.h>

#include "paper/PaperTestSupport.h"
#include "paper/PlaySpotFinder.h"
#include "os/Application.h"

using namespace papertest;

class SpotFinderTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // A 4 x 3 grid of regions.
        Map m(kW, kH);
        for (int x : {400, 800, 1200}) m.vline(x);
        for (int y : {350, 700}) m.hline(y);
        writeSketch(m);
        buildScreen();
        auto& spotsObj = play_->find("Paper")->addChild("Spots");
        spotsObj.transform().setSizeDelta({float(kW), float(kH)});
        auto& badge = play_->addChild("Badge");
        finder_ = &play_->addComponent<PlaySpotFinder>();
        finder_->Wire({.scPlayMgr = pm_,
                       .riSpots = &spotsObj.addComponent<cb::RawImage>(),
                       .goBadge = &badge,
                       .imgBadgeBack = &badge.addChild("Back").addComponent<cb::Image>(),
                       .txCount = &badge.addComponent<cb::Text>()});
        for (int i = 0; i < 3; ++i)
            finder_->listSparkle.push_back(&badge.addChild("S" + std::to_string(i)).addComponent<cb::Image>());
        openSketch();
        G_Data::Instance().nElipsedTime = 16;
    }
    // Fills every region but those whose index is in `keep` with a colour; region k holds paper
    // pixel `inside(k)`.
    void fillAllBut(const std::vector<int>& keep) {
        const auto& parts = *pm_->listPaperPart;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (std::find(keep.begin(), keep.end(), int(k)) != keep.end()) continue;
            const auto& p = *parts[k];
            for (int y = 0; y < int(p.rt.h); ++y)
                for (int x = 0; x < int(p.rt.w); ++x)
                    if (p.tx->inside(x, y))
                        pm_->txPaper->setPixel32(int(p.rt.x) + x, int(p.rt.y) + y, {20, 120, 240, 255});
        }
        pm_->txPaper->upload();
    }
    cb::Vec2 centreOf(int k) const { return (*pm_->listPaperPart)[size_t(k)]->rt.center(); }
    int regionAt(cb::Vec2 p) const {
        const auto& parts = *pm_->listPaperPart;
        for (size_t k = 0; k < parts.size(); ++k)
            if (parts[k]->rt.contains(p)) return int(k);
        ADD_FAILURE() << "no region at " << p.x << "," << p.y;
        return -1;
    }

    PlaySpotFinder* finder_ = nullptr;
};

TEST_F(SpotFinderTest, CountsAndShowsExactlyTheRegionsStillWhite) {
    ASSERT_EQ(pm_->listPaperPart->size(), 12u);
    EXPECT_EQ(PlaySpotFinder::WhiteParts(*pm_->listPaperPart, *pm_->txPaper).size(), 12u);

    fillAllBut({2, 7, 11});
    // A single coloured pixel in a corner of region 5 makes it no spot.
    const auto& r5 = *(*pm_->listPaperPart)[5];
    for (int y = 0; y < int(r5.rt.h); ++y)
        for (int x = 0; x < int(r5.rt.w); ++x)
            if (r5.tx->inside(x, y)) pm_->txPaper->setPixel32(int(r5.rt.x) + x, int(r5.rt.y) + y, kWhite);
    pm_->txPaper->setPixel32(int(r5.rt.x) + int(r5.rt.w) - 1, int(r5.rt.y), {254, 255, 255, 255});
    EXPECT_EQ(PlaySpotFinder::WhiteParts(*pm_->listPaperPart, *pm_->txPaper), (std::vector<int>{2, 7, 11}));

    EXPECT_EQ(finder_->OnClick_Finder(), 3);
    EXPECT_EQ(finder_->txCount->text(), "3 spots left");
    ASSERT_TRUE(finder_->riSpots->object().activeInHierarchy());
    const cb::Texture& spots = *finder_->riSpots->texture();
    for (int k = 0; k < 12; ++k) {
        const cb::Vec2 c = centreOf(k);
        const bool shown = k == 2 || k == 7 || k == 11;
        EXPECT_EQ(spots.getPixel32(int(c.x), int(c.y)), shown ? PlaySpotFinder::kSpotColor : cb::Rgba8{}) << k;
    }
    EXPECT_EQ(spots.getPixel32(400, 200), cb::Rgba8{}) << "a line is no spot";

    // It pulses, and goes after a few seconds.
    engine_->step();
    const float a0 = finder_->riSpots->color().a;
    for (int i = 0; i < 20; ++i) engine_->step();
    EXPECT_NE(finder_->riSpots->color().a, a0);
    for (int i = 0; i < 300 && finder_->IsShowing(); ++i) engine_->step();
    EXPECT_FALSE(finder_->IsShowing());
    EXPECT_FALSE(finder_->riSpots->object().activeInHierarchy());
    EXPECT_FALSE(finder_->goBadge->activeInHierarchy());

    // One spot: the words say so; a change of the paper hides the spots at once.
    fillAllBut({7});
    EXPECT_EQ(finder_->OnClick_Finder(), 1);
    EXPECT_EQ(finder_->txCount->text(), "1 spot left");
    EXPECT_EQ(finder_->riSpots->texture()->getPixel32(int(centreOf(2).x), int(centreOf(2).y)), cb::Rgba8{});
    pm_->txPaper->upload({0, 0, 1, 1});
    engine_->step();
    EXPECT_FALSE(finder_->IsShowing());

    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    EXPECT_EQ(PlaySpotFinder::CountText(3), "남은 곳 3군데");
    cb::Application::setSystemLanguage(cb::SystemLanguage::English);
}

// The pulse changes the spots' colour every frame: they are drawn in pieces around the spots, so
// it repaints those and not the whole paper. Every spot pixel is in exactly one piece.
TEST_F(SpotFinderTest, TheSpotsAreDrawnInPiecesAroundThemselves) {
    fillAllBut({2, 7});
    ASSERT_EQ(finder_->OnClick_Finder(), 2);
    const cb::Texture& spots = *finder_->riSpots->texture();
    const std::vector<cb::IntRect>& pieces = finder_->riSpots->pieces();
    ASSERT_FALSE(pieces.empty());
    int64_t area = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        area += int64_t(pieces[i].w) * pieces[i].h;
        for (size_t j = i + 1; j < pieces.size(); ++j) EXPECT_FALSE(pieces[i].intersects(pieces[j])) << i << ", " << j;
    }
    for (int y = 0; y < spots.height(); ++y)
        for (int x = 0; x < spots.width(); ++x)
            if (spots.getPixel32(x, y).a != 0) {
                int holders = 0;
                for (const cb::IntRect& r : pieces) holders += x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                ASSERT_EQ(holders, 1) << "spot pixel " << x << ", " << y;
            }
    // Two of twelve regions, in blocks: far less than the paper.
    EXPECT_LT(area, int64_t(spots.width()) * spots.height() / 3);
    // One command a piece, each over its own part of the paper.
    std::vector<cb::DrawCommand> out;
    finder_->riSpots->emitDraws({engine_->camera(), engine_->backend()}, out);
    EXPECT_EQ(out.size(), pieces.size());
}

// Every frame of the pulse repaints the spots' own boxes and nothing more: on a grid of twelve
// regions with two left white, each frame's damage lies within a block (kPieceTexels) of those two
// regions' boxes on the window, and the tiles repainted are a small part of the paper.
TEST_F(SpotFinderTest, APulseFrameRepaintsTheSpotsBoxesAlone) {
    backend_->setDrawsPictures(true);
    const int a = regionAt({600, 525}), b = regionAt({1000, 175});
    fillAllBut({a, b});
    engine_->step();
    ASSERT_EQ(finder_->OnClick_Finder(), 2);
    // Past the fade-in of the spots and the badge (the badge changes then too).
    for (int i = 0; i < 20; ++i) engine_->step();
    // Paper pixels -> window pixels (y down), through the spots' rectangle; the window pixels
    // within a block (and a command's rounding margin) of a spot's box are marked.
    cb::Vec2 c[4];
    finder_->riSpots->object().transform().worldCorners(c);
    const cb::Camera& cam = engine_->camera();
    const int ww = cam.screenWidth(), wh = cam.screenHeight();
    auto window = [&](float x, float y) {
        const cb::Vec2 w = c[0] + (c[1] - c[0]) * (x / float(kW)) + (c[3] - c[0]) * (y / float(kH));
        const cb::Vec3 s = cam.worldToScreen({w.x, w.y, 0});
        return cb::Vec2{s.x, float(wh) - s.y};
    };
    std::vector<uint8_t> nearSpot(size_t(ww) * size_t(wh), 0);
    const int reach = PlaySpotFinder::kPieceTexels + 4;
    for (int k : {a, b}) {
        const cb::Rect& rt = (*pm_->listPaperPart)[size_t(k)]->rt;
        const cb::Vec2 p0 = window(rt.x, rt.y + rt.h), p1 = window(rt.x + rt.w, rt.y);
        for (int y = std::max(0, int(p0.y) - reach); y < std::min(wh, int(p1.y) + reach); ++y)
            for (int x = std::max(0, int(p0.x) - reach); x < std::min(ww, int(p1.x) + reach); ++x)
                nearSpot[size_t(y) * size_t(ww) + size_t(x)] = 1;
    }
    const int64_t paperArea = int64_t(kW) * kH;
    const float alpha = finder_->riSpots->color().a;
    for (int frame = 0; frame < 10; ++frame) {
        engine_->step();
        const cb::Damage& d = engine_->lastDamage();
        ASSERT_FALSE(d.full) << "frame " << frame;
        ASSERT_FALSE(d.boxes.empty()) << "the pulse repaints every frame";
        for (const cb::IntRect& box : d.boxes)
            for (int y = box.y; y < box.y + box.h; ++y)
                for (int x = box.x; x < box.x + box.w; ++x)
                    ASSERT_TRUE(nearSpot[size_t(y) * size_t(ww) + size_t(x)])
                        << "frame " << frame << ": window pixel " << x << ", " << y << " is far from the spots";
        int64_t tiles = 0;
        for (const cb::IntRect& r : d.rects) tiles += int64_t(r.w) * r.h;
        EXPECT_LT(tiles, paperArea / 3) << "frame " << frame;
    }
    EXPECT_NE(finder_->riSpots->color().a, alpha) << "it pulsed";
}

// A region is a spot only where a child can see and tap it: it holds an 8 x 8 square of its own
// pixels that the line art's ink (alpha from half) does not cover. Shapes drawn at (100, 100) in
// their own box; ink marks the covered pixels of the line art over the paper.
TEST(SpotFinderRule, ASpotHoldsAnEightPixelSquareClearOfTheInk) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<std::pair<int, int>> rows;  // per row from the bottom: [x0, x1) inside; empty: all
        int inkFrom;                            // columns from here on are under the ink (-1: none)
        uint8_t inkAlpha;
        bool findable;
    };
    const Case cases[] = {
        {"an 8 x 8 square", 8, 8, {}, -1, 0, true},
        {"a 7 x 40 sliver along a line", 7, 40, {}, -1, 0, false},
        {"a 40 x 7 sliver", 40, 7, {}, -1, 0, false},
        {"a speck of 3 x 3", 3, 3, {}, -1, 0, false},
        {"a stair of 7-wide steps",
         14,
         14,
         {{0, 7},
          {0, 7},
          {0, 7},
          {0, 7},
          {0, 7},
          {0, 7},
          {0, 7},
          {7, 14},
          {7, 14},
          {7, 14},
          {7, 14},
          {7, 14},
          {7, 14},
          {7, 14}},
         -1,
         0,
         false},
        {"30 x 30 with all but 7 columns under the ink", 30, 30, {}, 7, 255, false},
        {"30 x 30 with all but 8 columns under the ink", 30, 30, {}, 8, 255, true},
        {"under the ink's faint edge only (alpha 100)", 30, 30, {}, 0, 100, true},
        {"under the ink's half (alpha 128)", 30, 30, {}, 0, 128, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto part = std::make_shared<PlayMgr::Part_Info>();
        part->tx = std::make_shared<PartMask>(c.w, c.h);
        part->rt = {100, 100, float(c.w), float(c.h)};
        for (int y = 0; y < c.h; ++y) {
            const auto [x0, x1] = c.rows.empty() ? std::pair{0, c.w} : c.rows[size_t(y)];
            part->tx->setRun(y, x0, x1);
        }
        cb::Texture line(300, 300);
        line.fill32({0, 0, 0, 0});
        if (c.inkFrom >= 0)
            for (int y = 100; y < 100 + c.h; ++y)
                for (int x = 100 + c.inkFrom; x < 100 + c.w; ++x) line.setPixel32(x, y, {40, 30, 30, c.inkAlpha});
        EXPECT_EQ(PlaySpotFinder::Findable(*part, &line), c.findable);
        if (c.inkFrom < 0) {
            EXPECT_EQ(PlaySpotFinder::Findable(*part, nullptr), c.findable) << "without line art";
        }
        cb::Texture paper(300, 300);
        paper.fill32({255, 255, 255, 255});
        EXPECT_EQ(PlaySpotFinder::WhiteParts({part}, paper, &line).size(), c.findable ? 1u : 0u);
    }
}

TEST_F(SpotFinderTest, AZoomedPaperMovesToTheNearestSpotUnlessOneIsInView) {
    // The two middle regions of the middle row stay white.
    const int a = regionAt({600, 525}), b = regionAt({1000, 525});
    fillAllBut({a, b});
    pm_->riPaper->transform().setLocalScale({3, 3, 1});
    pm_->riLine->transform().setLocalScale({3, 3, 1});
    pm_->MoveView({-1e5f, -1e5f, 0});  // the view on the paper's top right corner, neither in it
    ASSERT_GT(pm_->GetPaperByPoint({0, 0}).x, 1300.0f);
    ASSERT_GT(pm_->GetPaperByPoint({0, 0}).y, 850.0f);
    ASSERT_EQ(finder_->OnClick_Finder(), 2);
    for (int i = 0; i < 40; ++i) engine_->step();
    const cb::Vec2 view = pm_->GetPaperByPoint({0, 0});
    EXPECT_NEAR(view.x, centreOf(b).x, 1.0f);
    EXPECT_NEAR(view.y, centreOf(b).y, 1.0f);
    EXPECT_EQ(pm_->riLine->transform().position(), pm_->riPaper->transform().position());

    // With one of them in view already, the paper stays where the person is looking.
    const cb::Vec2 nearA = centreOf(a) + cb::Vec2{150, 0};
    pm_->MoveView({-(nearA.x - 806.5f) * 3, -(nearA.y - 521.0f) * 3, 0});
    const cb::Vec3 looking = pm_->riPaper->transform().position();
    ASSERT_NEAR(pm_->GetPaperByPoint({0, 0}).x, nearA.x, 1.0f);
    ASSERT_EQ(finder_->OnClick_Finder(), 2);
    for (int i = 0; i < 40; ++i) engine_->step();
    EXPECT_EQ(pm_->riPaper->transform().position(), looking);

    // At scale 1 the paper stays where it is.
    pm_->riPaper->transform().setLocalScale({1, 1, 1});
    pm_->riLine->transform().setLocalScale({1, 1, 1});
    pm_->MoveView({0, 0, 0});
    finder_->OnClick_Finder();
    for (int i = 0; i < 40; ++i) engine_->step();
    EXPECT_EQ(pm_->riPaper->transform().position(), (cb::Vec3{0, 0, 0}));
}

TEST_F(SpotFinderTest, NoneLeftCelebrates) {
    fillAllBut({});
    EXPECT_EQ(finder_->OnClick_Finder(), 0);
    EXPECT_EQ(finder_->txCount->text(), "All coloured in! Well done!");
    EXPECT_FALSE(finder_->riSpots->object().activeInHierarchy());
    for (auto* s : finder_->listSparkle) EXPECT_TRUE(s->object().activeInHierarchy());
    const cb::Vec3 start = finder_->listSparkle[0]->transform().localPosition();
    for (int i = 0; i < 30; ++i) engine_->step();
    EXPECT_NE(finder_->listSparkle[0]->transform().localPosition(), start) << "the sparkles fly out";
}
