// The finish of a colouring: filling the last region the finder counts celebrates once, with
// confetti and the finish sound; a step after it, reopening the sketch and a new run do not
// celebrate again; a clear takes the mark off, so the next finish celebrates. The marks file is
// read leniently and a failed write loses nothing on screen.
#include <gtest/gtest.h>

#include <fstream>

#include "paper/PaperTestSupport.h"
#include "paper/PlayFinishCtr.h"
#include "paper/PlaySpotFinder.h"
#include "os/Application.h"
#include "engine/Audio.h"
#include "platform/EngineTestSupport.h"
#include "sound/SoundMgr.h"
#include "store/AtomicFile.h"
#include "store/FinishMarks.h"
#include "store/HistoryCtr.h"

using namespace papertest;

namespace {

// Six regions, and a 4 x 4 nook (too small for the finder to count) inside the first.
Map sketchMap() {
    Map m(kW, kH);
    m.vline(400);
    m.vline(800);
    m.hline(500);
    m.rect(100, 100, 105, 100);
    m.rect(100, 105, 105, 105);
    m.rect(100, 100, 100, 105);
    m.rect(105, 100, 105, 105);
    return m;
}

// A paper point inside each of the six regions.
const cb::Vec2 kInside[] = {{200, 250}, {600, 250}, {1200, 250}, {200, 800}, {600, 800}, {1200, 800}};

}  // namespace

class FinishTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        FinishMarks::ResetForTest();
        HistoryCtr::ResetForTest();
        writeSketch(sketchMap(), 1);
        writeSketch(sketchMap(), 2);
        buildScreen();
        wireInput();
        auto& layer = play_->addChild("Confetti");
        finish_ = &layer.addComponent<PlayFinishCtr>();
        // The finder's words join the celebration; its own showing is the finder's tests'.
        cb::SceneObject& finderObj = engine_->createObject("Finder");
        finderObj.setActive(false);
        auto& finder = finderObj.addComponent<PlaySpotFinder>();
        cb::SceneObject& badge = finderObj.addChild("Badge");
        finder.Wire({.scPlayMgr = pm_,
                     .riSpots = &finderObj.addChild("Spots").addComponent<cb::RawImage>(),
                     .goBadge = &badge,
                     .imgBadgeBack = &badge.addComponent<cb::Image>(),
                     .txCount = &badge.addChild("Count").addComponent<cb::Text>()});
        finish_->Wire({.scPlayMgr = pm_, .scSpotFinder = &finder});
        finish_->rtArea = {-800, -500, 1600, 1000};
        for (int i = 0; i < 8; ++i)
            finish_->listConfetti.push_back(&layer.addChild("C" + std::to_string(i)).addComponent<cb::Image>());
        pm_->onStepEnded = [this] { finish_->CheckFinish(); };
        pm_->onCleared = [this] { finish_->OnCleared(); };
        for (const char* clip : {"0_sound/BGM_Main", "Sound/MM_intro", "Sound/ButtonClick", SoundMgr::kFinishPath})
            writeFile(assets_.path() / (std::string(clip) + ".wav"), enginetest::tinyWav());
        auto& soundObj = engine_->createObject("Sound");
        G_Data::Instance().scSoundMgr = &soundObj.addComponent<SoundMgr>();
    }
    void TearDown() override {
        FinishMarks::ResetForTest();
        HistoryCtr::ResetForTest();
        PlayFixture::TearDown();
    }
    void open(int number = 1) {
        openSketch(number);
        setColor(3, {0.9f, 0.2f, 0.2f, 1});
        G_Data::Instance().nElipsedTime = 16;
        G_Data::Instance().eSelectTool = G_Def::TOOLS::PAINT;
    }
    void leave() {
        play_->setActive(false);
        loading_->setActive(false);
    }
    void tap(cb::Vec2 paper) {
        auto& in = engine_->input();
        in.fingerDown(0, screenOfPaper(paper));
        engine_->step();
        in.fingerUp(0, screenOfPaper(paper));
        engine_->step();
    }
    // Fills the regions in turn; the number of celebrations after each fill.
    std::vector<int> fillAll() {
        std::vector<int> seen;
        for (cb::Vec2 p : kInside) {
            tap(p);
            seen.push_back(finish_->nCelebrations);
        }
        return seen;
    }
    int finishSounds() const {
        int n = 0;
        for (const auto& e : backend_->recorder().events())
            if (e.what == "play" && e.clip == SoundMgr::kFinishPath) ++n;
        return n;
    }
    std::string marksFile() const {
        std::ifstream in(work_.path() / "SaveData" / FinishMarks::kFileName);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    PlayFinishCtr* finish_ = nullptr;
};

TEST_F(FinishTest, FillingEveryRegionCelebratesOnceWhenTheLastIsFilled) {
    open();
    EXPECT_EQ(fillAll(), (std::vector<int>{0, 0, 0, 0, 0, 1})) << "the nook too small to find does not hold it back";
    EXPECT_TRUE(finish_->IsShowing());
    EXPECT_EQ(finishSounds(), 1);
    EXPECT_TRUE(FinishMarks::Instance().Has(1));
    EXPECT_FALSE(FinishMarks::Instance().Has(2));
    EXPECT_EQ(marksFile(), "1\n");
    for (auto* c : finish_->listConfetti) EXPECT_TRUE(c->object().activeInHierarchy());
    const cb::Vec3 start = finish_->listConfetti[0]->transform().localPosition();
    for (int i = 0; i < 30; ++i) engine_->step();
    EXPECT_LT(finish_->listConfetti[0]->transform().localPosition().y, start.y) << "the confetti falls";
    // About two seconds, then gone.
    for (int i = 0; i < 120; ++i) engine_->step();
    EXPECT_FALSE(finish_->IsShowing());
    for (auto* c : finish_->listConfetti) EXPECT_FALSE(c->object().activeInHierarchy());

    // More colouring, an undo back to a white spot and its redo: no second finish.
    setColor(3, {0.2f, 0.2f, 0.9f, 1});
    tap(kInside[2]);
    ASSERT_TRUE(pm_->DoUndo());
    ASSERT_TRUE(pm_->DoUndo());
    ASSERT_TRUE(pm_->DoRedo());
    ASSERT_TRUE(pm_->DoRedo());
    EXPECT_EQ(finish_->nCelebrations, 1);
    EXPECT_EQ(finishSounds(), 1);
}

TEST_F(FinishTest, WithCalmMotionTheFinishIsMarkedAndHeardButNothingFalls) {
    cb::Application::setReducedMotion(true);
    open();
    EXPECT_EQ(fillAll(), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    cb::Application::setReducedMotion(false);
    EXPECT_TRUE(FinishMarks::Instance().Has(1));
    EXPECT_EQ(finishSounds(), 1);
    EXPECT_FALSE(finish_->IsShowing());
    for (auto* c : finish_->listConfetti) EXPECT_FALSE(c->object().activeInHierarchy());
}

TEST_F(FinishTest, ReopeningOrANewRunDoesNotRepeatItAndAClearReArmsIt) {
    open();
    fillAll();
    ASSERT_EQ(finish_->nCelebrations, 1);
    leave();

    open();  // the same run
    tap(kInside[0]);
    leave();
    // A new run: the marks are read from the file.
    FinishMarks::ResetForTest();
    SoundMgr* sound = G_Data::Instance().scSoundMgr;
    G_Data::ResetForTest();
    G_Data::Instance().scSoundMgr = sound;
    HistoryCtr::ResetForTest();
    G_SaveCtr::ResetForTest();
    G_SaveCtr::Instance().Load_File();
    open();
    setColor(3, {0.2f, 0.7f, 0.3f, 1});
    tap(kInside[4]);
    EXPECT_EQ(finish_->nCelebrations, 1);

    pm_->DoClear_Paper();
    EXPECT_FALSE(FinishMarks::Instance().Has(1));
    EXPECT_EQ(marksFile(), "");
    EXPECT_EQ(fillAll(), (std::vector<int>{1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(finishSounds(), 2);
}

TEST_F(FinishTest, TheMarksFileIsReadLenientlyAndAFailedWriteKeepsTheMarkForTheRun) {
    fs::create_directories(work_.path() / "SaveData");
    std::ofstream(work_.path() / "SaveData" / FinishMarks::kFileName) << "3\nnot a number\n-4\n0\n99999999\n\n7";
    FinishMarks& marks = FinishMarks::Instance();
    EXPECT_TRUE(marks.Has(3));
    EXPECT_TRUE(marks.Has(7));
    EXPECT_FALSE(marks.Has(4));
    EXPECT_FALSE(marks.Has(0));

    open(2);
    store::AtomicFile::failNextForTest(store::AtomicFile::Step::Write, ENOSPC);
    fillAll();
    EXPECT_EQ(finish_->nCelebrations, 1);
    EXPECT_EQ(marks.WriteFailures(), 1);
    EXPECT_EQ(marksFile(), "3\nnot a number\n-4\n0\n99999999\n\n7") << "the old file is untouched";
    setColor(3, {0.2f, 0.7f, 0.3f, 1});
    tap(kInside[1]);
    EXPECT_EQ(finish_->nCelebrations, 1) << "the mark holds in memory";
    // The next change writes every mark.
    EXPECT_TRUE(marks.Mark(5));
    EXPECT_EQ(marksFile(), "2\n3\n5\n7\n");
}
