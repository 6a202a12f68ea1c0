// The loader on the engine: five frames, progress, hand-over, the shared list, and every sketch
// of the app segmented as the flood fill does it.
#include <gtest/gtest.h>

#include "library/SketchLibrary.h"
#include "paper/PaperTestSupport.h"
#include "codecs/Png.h"

using namespace papertest;

namespace {

// A paper-sized map: a grid of 6 px lines that makes cells in every band, a line along the top
// so the top rows (past the last scan row 1040) form their own area, a white speck with no scan
// point, and a 1 x 1 region on a scan point.
Map gridMap() {
    Map m(kW, kH);
    for (int x = 95; x < kW; x += 300) m.rect(x, 0, x + 5, kH - 1);
    for (int y = 150; y < kH; y += 180) m.rect(0, y, kW - 1, y + 5);
    m.rect(0, 1038, kW - 1, 1038);
    m.rect(400, 400, 420, 420);
    m.at(413, 413) = kWhite;  // speck: no scan point
    m.at(410, 410) = kWhite;  // 1 x 1 region on a scan point
    return m;
}

std::vector<int> paperBands() { return {208, 416, 624, 832, 1042}; }

}  // namespace

class LoaderTest : public PlayFixture {};

TEST_F(LoaderTest, FiveFramesOfProgressThenHandOverInTheFifth) {
    const Map m = gridMap();
    writeSketch(m);
    buildScreen();
    const auto ref = referenceRegions(m, 10, paperBands());

    loading_->setActive(true);
    loader_->Init_Paper(1);
    EXPECT_FLOAT_EQ(loader_->ImgProgress->fillAmount(), 0.0f);
    EXPECT_TRUE(loader_->listPaperPart->empty());
    for (int frame = 1; frame <= 5; ++frame) {
        engine_->step();
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(loader_->nLoadingPartIdx, frame);
        size_t expected = 0;
        for (const auto& r : ref) expected += r.band < frame ? 1 : 0;
        EXPECT_EQ(loader_->listPaperPart->size(), expected);
        EXPECT_EQ(play_->activeSelf(), frame == 5);
        EXPECT_EQ(loading_->activeSelf(), frame < 5);
    }
    EXPECT_EQ(pm_->nPaper, 1);
    EXPECT_EQ(pm_->listPaperPart, loader_->listPaperPart) << "the canvas takes the loader's own list";
    EXPECT_TRUE(sameRegions(ref, *pm_->listPaperPart));
    // The speck is in no region, the scan pixel at (410, 410) is a region of its own.
    bool speck = false, single = false;
    for (const auto& p : *pm_->listPaperPart) {
        speck = speck || (p->rt.x <= 413 && 413 < p->rt.x + p->rt.w && p->rt.y <= 413 && 413 < p->rt.y + p->rt.h &&
                          p->tx->inside(413 - int(p->rt.x), 413 - int(p->rt.y)));
        single = single || p->rt == cb::Rect{410, 410, 1, 1};
    }
    EXPECT_FALSE(speck);
    EXPECT_TRUE(single);
    // The loader stays idle afterwards.
    loading_->setActive(true);
    engine_->step();
    EXPECT_EQ(loader_->nLoadingPartIdx, 5);
}

TEST_F(LoaderTest, ProgressBarReadsTheBandsDone) {
    writeSketch(gridMap());
    buildScreen();
    auto& bar = loading_->addChild("Bar").addComponent<cb::Image>();
    bar.setType(cb::Image::Type::Filled);
    bar.setFillAmount(0.7f);
    loader_->ImgProgress = &bar;
    loading_->setActive(true);
    loader_->Init_Paper(1);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 0.0f);
    for (int frame = 1; frame <= 5; ++frame) {
        engine_->step();
        EXPECT_FLOAT_EQ(bar.fillAmount(), float(frame) * 0.2f);
    }
}

TEST_F(LoaderTest, NextSketchEmptiesAndRefillsTheSharedListAndClearsThePick) {
    Map first = gridMap();
    Map second(kW, kH);
    second.vline(800);
    writeSketch(first, 1);
    writeSketch(second, 2);
    buildScreen();
    openSketch(1);
    const auto list = pm_->listPaperPart;
    ASSERT_GT(list->size(), 2u);
    pm_->cPickPart = list->front();
    std::weak_ptr<PlayMgr::Part_Info> picked = list->front();
    std::weak_ptr<PlayMgr::Part_Info> other = list->back();

    loading_->setActive(true);
    loader_->Init_Paper(2);
    EXPECT_TRUE(list->empty()) << "the canvas's list is emptied by the next load";
    EXPECT_TRUE(other.expired()) << "regions nothing refers to are released";
    EXPECT_FALSE(picked.expired()) << "the pick keeps its region alive";
    for (int i = 0; i < 5; ++i) engine_->step();
    EXPECT_EQ(pm_->listPaperPart, list);
    EXPECT_TRUE(sameRegions(referenceRegions(second, 10, paperBands()), *list));
    EXPECT_EQ(pm_->cPickPart, nullptr) << "a new sketch starts with no region picked";
    EXPECT_TRUE(picked.expired());
}

TEST_F(LoaderTest, MissingRegionMapOpensWithoutRegions) {
    buildScreen();
    openSketch(7);
    EXPECT_TRUE(play_->activeSelf());
    EXPECT_TRUE(pm_->listPaperPart->empty());
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.front().find("sketch/0007/a"), std::string::npos);
}

// The app's own twelve sketches, segmented by the loader, agree with the flood fill; every white
// scan pixel lies in exactly one region and no two masks overlap.
class LoaderSketchTest : public PlayFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LoaderSketchTest, SegmentsLikeTheFloodFill) {
    const int n = GetParam();
    const fs::path built = fs::path(CB_TEST_ASSET_DIR) / SketchLibrary::BookFolder(n);
    if (!fs::is_regular_file(built / "a.png")) GTEST_SKIP() << "sketch " << n << " not generated";
    fs::create_directories(assets_.path() / SketchLibrary::BookFolder(n));
    fs::copy_file(built / "a.png", assets_.path() / (SketchLibrary::BookFolder(n) + "a.png"));
    fs::copy_file(built / "b.png", assets_.path() / (SketchLibrary::BookFolder(n) + "b.png"));
    buildScreen();
    openSketch(n);

    cb::png::Image img;
    std::ifstream in(built / "a.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(cb::png::decode(bytes, img));
    Map m(img.width, img.height);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const uint8_t* p = &img.rgba[(size_t(m.h - 1 - y) * size_t(m.w) + size_t(x)) * 4];
            m.at(x, y) = {p[0], p[1], p[2], p[3]};
        }
    const auto& parts = *pm_->listPaperPart;
    EXPECT_TRUE(sameRegions(referenceRegions(m, 10, paperBands()), parts));

    std::vector<uint8_t> cover(size_t(kW) * size_t(kH), 0);
    for (const auto& p : parts)
        for (int y = 0; y < p->tx->height(); ++y)
            for (int x = 0; x < p->tx->width(); ++x)
                if (p->tx->inside(x, y)) ++cover[size_t(y + int(p->rt.y)) * kW + size_t(x + int(p->rt.x))];
    int overlaps = 0, uncovered = 0;
    for (uint8_t c : cover) overlaps += c > 1;
    for (int y = 0; y <= 1040; y += 10)
        for (int x = 0; x < kW; x += 10)
            if (m.white(x, y) && cover[size_t(y) * kW + size_t(x)] != 1) ++uncovered;
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(uncovered, 0);
}

INSTANTIATE_TEST_SUITE_P(AllTwelve, LoaderSketchTest, ::testing::Range(1, 13));
