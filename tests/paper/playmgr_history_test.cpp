// Undo and redo on the canvas: every kind of step comes back exactly, redo is dropped by a new
// step, histories survive leaving, switching sketches and a restart, bad history files are set
// aside, the caps drop the oldest steps, and a quick two-finger tap undoes while a pinch does not.
#include <gtest/gtest.h>

#include <functional>

#include "paper/PaperTestSupport.h"
#include "paper/PaperWriter.h"
#include "os/FileRead.h"
#include "store/HistoryCtr.h"
#include "store/NrbfReader.h"

using namespace papertest;

namespace {

constexpr cb::Color kRed{1, 0, 0, 1};
constexpr cb::Color kBlue{0, 0.3f, 1, 1};

// Six regions: lines at x = 400 and 800 and at y = 500.
Map sixRegions() {
    Map m(kW, kH);
    m.vline(400);
    m.vline(800);
    m.hline(500);
    return m;
}

}  // namespace

class HistoryTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        writeSketch(sixRegions(), 1);
        writeSketch(sixRegions(), 2);
        buildScreen();
        wireInput();
    }

    void open(int number = 1) {
        openSketch(number);
        setColor(3, kRed);
        setColor(4, kBlue);
        G_Data::Instance().nSelectColor = 3;
        G_Data::Instance().nElipsedTime = 16;
        G_Data::Instance().eSelectTool = G_Def::TOOLS::CRAYON;
        G_Data::Instance().txBrush = stamp(40, 40, [](int, int) { return true; });
    }
    // Leaves the play screen (which stores the colouring), as going home does.
    void leave() {
        play_->setActive(false);
        loading_->setActive(false);
    }
    // A new run of the app: nothing in memory, the stored files read again.
    void restart() {
        leave();
        G_Data::ResetForTest();
        G_SaveCtr::ResetForTest();
        G_SaveCtr::Instance().Load_File();
    }

    void finger(int id, cb::Vec2 paper, char what) {
        auto& in = engine_->input();
        const cb::Vec2 s = screenOfPaper(paper);
        if (what == 'd') in.fingerDown(id, s);
        if (what == 'm') in.fingerMove(id, s);
        if (what == 'u') in.fingerUp(id, s);
    }
    void stroke(std::initializer_list<cb::Vec2> points) {
        auto it = points.begin();
        finger(0, *it, 'd');
        engine_->step();
        for (++it; it != points.end(); ++it) {
            finger(0, *it, 'm');
            engine_->step();
        }
        finger(0, *(points.end() - 1), 'u');
        engine_->step();
    }
    void tool(G_Def::TOOLS t) { G_Data::Instance().eSelectTool = t; }

    std::vector<cb::Rgba8> pixels() const { return {pm_->txPaper->pixels().begin(), pm_->txPaper->pixels().end()}; }
    size_t differing(const std::vector<cb::Rgba8>& a, const std::vector<cb::Rgba8>& b) const {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
        return n;
    }
    SketchHistory& history(int number = 1) { return HistoryCtr::Instance().Get(number - 1); }
    fs::path saveDir() const { return work_.path() / "SaveData"; }
};

TEST_F(HistoryTest, UndoAndRedoOfEachKindOfStepRestoreTheExactPixels) {
    open();
    auto pattern = std::make_shared<cb::Texture>(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pattern->setPixel32(x, y, {uint8_t(x * 7), uint8_t(y * 3), uint8_t(x ^ y), 255});
    palette_->txSelectPatten = pattern;
    // Something to colour over, so every step changes coloured pixels as well as white ones.
    tool(G_Def::TOOLS::PAINT);
    stroke({{200, 200}});
    tool(G_Def::TOOLS::MARKER);
    G_Data::Instance().nSelectColor = 4;
    stroke({{100, 100}, {600, 300}, {350, 450}});

    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"crayon",
         [&] {
             tool(G_Def::TOOLS::CRAYON);
             stroke({{150, 150}, {390, 120}, {380, 480}, {20, 20}});
         }},
        {"brush",
         [&] {
             tool(G_Def::TOOLS::BRUSH);
             stroke({{120, 300}, {380, 60}, {120, 60}, {380, 300}});
         }},
        {"eraser",
         [&] {
             tool(G_Def::TOOLS::ERASER);
             stroke({{200, 200}, {250, 260}});
         }},
        {"pattern",
         [&] {
             tool(G_Def::TOOLS::PATTERN);
             stroke({{500, 200}, {780, 450}});
         }},
        {"fill",
         [&] {
             tool(G_Def::TOOLS::PAINT);
             stroke({{900, 700}});
         }},
        {"clear", [&] { pm_->DoClear_Paper(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = pixels();
        c.act();
        const auto after = pixels();
        ASSERT_GT(differing(before, after), 0u);
        ASSERT_TRUE(pm_->CanUndo());
        ASSERT_TRUE(pm_->DoUndo());
        EXPECT_EQ(differing(pixels(), before), 0u);
        ASSERT_TRUE(pm_->CanRedo());
        ASSERT_TRUE(pm_->DoRedo());
        EXPECT_EQ(differing(pixels(), after), 0u);
        EXPECT_FALSE(pm_->CanRedo());
    }
    // Every step in turn, down to the white paper and back up.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(pm_->DoUndo()) << i;
    EXPECT_FALSE(pm_->CanUndo());
    EXPECT_TRUE(painted().empty());
    while (pm_->DoRedo()) {
    }
    EXPECT_TRUE(painted().empty());  // the clear was the last step
    EXPECT_EQ(history().listStep.size(), 8u);
}

TEST_F(HistoryTest, AStepAfterAnUndoDropsRedoAndAPressThatChangesNothingIsNoStep) {
    open();
    stroke({{100, 100}, {300, 100}});
    stroke({{100, 300}, {300, 300}});
    ASSERT_TRUE(pm_->DoUndo());
    ASSERT_TRUE(pm_->CanRedo());
    stroke({{600, 100}});
    EXPECT_FALSE(pm_->CanRedo());
    EXPECT_EQ(history().listStep.size(), 2u);

    // The same colour over itself, the eraser on white, a press on a line: nothing changes.
    stroke({{600, 100}});
    tool(G_Def::TOOLS::ERASER);
    stroke({{1200, 800}, {1300, 800}});
    stroke({{400, 900}});
    EXPECT_EQ(history().listStep.size(), 2u);
    // The clear of a white paper is no step either.
    pm_->DoClear_Paper();
    pm_->DoClear_Paper();
    EXPECT_EQ(history().listStep.size(), 3u);
}

TEST_F(HistoryTest, AStrokeCutShortByASecondFingerKeepsItsPaintAsOneStep) {
    open();
    finger(0, {100, 100}, 'd');
    engine_->step();
    for (int x = 110; x <= 300; x += 10) {
        finger(0, {float(x), 100}, 'm');
        engine_->step();
    }
    // Long after the press a second finger comes and the two pinch.
    for (int i = 0; i < 30; ++i) engine_->step();
    finger(1, {900, 600}, 'd');
    engine_->step();
    for (int i = 1; i <= 10; ++i) {
        finger(1, {900.0f + 10.0f * float(i), 600}, 'm');
        engine_->step();
    }
    finger(0, {300, 100}, 'u');
    finger(1, {1000, 600}, 'u');
    for (int i = 0; i < 20; ++i) engine_->step();
    const auto kept = pixels();
    EXPECT_FALSE(painted().empty());
    EXPECT_EQ(history().listStep.size(), 1u);
    ASSERT_TRUE(pm_->DoUndo());
    EXPECT_TRUE(painted().empty());
    ASSERT_TRUE(pm_->DoRedo());
    EXPECT_EQ(differing(pixels(), kept), 0u);
}

TEST_F(HistoryTest, AQuickTwoFingerTapUndoesAndAPinchDoesNot) {
    open();
    stroke({{100, 100}, {300, 100}});
    const auto one = pixels();
    stroke({{100, 300}, {300, 300}});
    const auto two = pixels();

    // A pinch (fingers far apart, spreading) leaves the history and the pixels alone.
    finger(0, {900, 600}, 'd');
    finger(1, {1100, 600}, 'd');
    engine_->step();
    for (int i = 1; i <= 12; ++i) {
        finger(0, {900.0f - 8.0f * float(i), 600}, 'm');
        finger(1, {1100.0f + 8.0f * float(i), 600}, 'm');
        engine_->step();
    }
    finger(0, {804, 600}, 'u');
    finger(1, {1196, 600}, 'u');
    for (int i = 0; i < 20; ++i) engine_->step();
    EXPECT_GT(pm_->riPaper->transform().localScale().x, 1.0f);
    EXPECT_EQ(differing(pixels(), two), 0u);
    EXPECT_FALSE(pm_->CanRedo());

    // Two fingers held still but too long: no tap.
    finger(0, {900, 700}, 'd');
    finger(1, {1000, 700}, 'd');
    for (int i = 0; i < 30; ++i) engine_->step();
    finger(0, {900, 700}, 'u');
    finger(1, {1000, 700}, 'u');
    for (int i = 0; i < 20; ++i) engine_->step();
    EXPECT_EQ(differing(pixels(), two), 0u);

    // A tap whose first finger lands a frame early, on a region: its dot goes, and the second
    // stroke is undone.
    finger(0, {1200, 200}, 'd');
    engine_->step();
    finger(1, {1300, 200}, 'd');
    engine_->step();
    engine_->step();
    finger(0, {1200, 200}, 'u');
    finger(1, {1300, 200}, 'u');
    for (int i = 0; i < 20; ++i) engine_->step();
    EXPECT_EQ(differing(pixels(), one), 0u);
    EXPECT_TRUE(pm_->CanRedo());
    ASSERT_TRUE(pm_->DoRedo());
    EXPECT_EQ(differing(pixels(), two), 0u);
    EXPECT_FALSE(pm_->CanRedo());  // the dot is not something to redo

    // The keys.
    engine_->input().keyDown(cb::Key::Undo);
    engine_->step();
    EXPECT_EQ(differing(pixels(), one), 0u);
    engine_->input().keyDown(cb::Key::Redo);
    engine_->step();
    EXPECT_EQ(differing(pixels(), two), 0u);
}

// The fingers of a pinch seldom land in the same frame: the first one's press paints a dot before
// the second comes. When the second follows within the tap's time, that dot goes once the two
// turn out to pinch or pan (as it goes with a tap); nothing is left to redo. A finger that has
// rested longer, or has moved, keeps what it painted (the test above).
TEST_F(HistoryTest, APinchOrPanWhoseFirstFingerLandsAMomentEarlyLeavesNoDot) {
    open();
    stroke({{100, 100}, {300, 100}});
    const auto before = pixels();
    struct Case {
        const char* what;
        float spread;  // each finger's movement a frame, outwards (a pinch) or along (a pan)
        bool pan;
    } cases[] = {{"pinch", 8, false}, {"pan", 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 5; ++i) engine_->step();  // a moment between gestures
        finger(0, {1200, 200}, 'd');
        engine_->step();
        engine_->step();
        EXPECT_GT(differing(pixels(), before), 0u) << "the first finger paints on its own";
        finger(1, {1400, 200}, 'd');
        engine_->step();
        for (int i = 1; i <= 12; ++i) {
            const float d = c.spread * float(i);
            finger(0, {c.pan ? 1200 + d : 1200 - d, 200}, 'm');
            finger(1, {1400 + d, 200}, 'm');
            engine_->step();
        }
        const float d = c.spread * 12;
        finger(0, {c.pan ? 1200 + d : 1200 - d, 200}, 'u');
        finger(1, {1400 + d, 200}, 'u');
        for (int i = 0; i < 20; ++i) engine_->step();
        EXPECT_EQ(differing(pixels(), before), 0u) << "the first finger's dot stayed";
        EXPECT_FALSE(pm_->CanRedo()) << "the dot is not something to redo";
        ASSERT_TRUE(pm_->CanUndo());
    }
    EXPECT_GT(pm_->riPaper->transform().localScale().x, 1.0f) << "the pinch zoomed";
    EXPECT_EQ(history().listStep.size(), 1u) << "only the stroke is a step";
}

TEST_F(HistoryTest, TheHistorySurvivesLeavingSwitchingSketchesAndARestart) {
    open(1);
    tool(G_Def::TOOLS::PAINT);
    stroke({{200, 200}});
    const auto filled1 = pixels();
    leave();
    open(2);
    stroke({{100, 100}, {300, 100}});
    leave();

    open(1);
    EXPECT_EQ(differing(pixels(), filled1), 0u);
    ASSERT_TRUE(pm_->DoUndo());
    EXPECT_TRUE(painted().empty());
    leave();

    restart();
    EXPECT_TRUE(fs::exists(saveDir() / "Sketch000.undo"));
    EXPECT_TRUE(fs::exists(saveDir() / "Sketch001.undo"));
    open(1);
    EXPECT_TRUE(painted().empty());
    ASSERT_TRUE(pm_->CanRedo());
    ASSERT_TRUE(pm_->DoRedo());
    EXPECT_EQ(differing(pixels(), filled1), 0u);
    leave();
    open(2);
    ASSERT_TRUE(pm_->DoUndo());
    EXPECT_TRUE(painted().empty());
    EXPECT_EQ(HistoryCtr::Instance().SetAsideCount(), 0);
}

TEST_F(HistoryTest, ADamagedOrMismatchedHistoryIsSetAsideAndTheColouringOpens) {
    open(1);
    tool(G_Def::TOOLS::PAINT);
    stroke({{200, 200}});
    leave();
    const fs::path file = saveDir() / "Sketch000.undo";
    ASSERT_TRUE(fs::exists(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> good{std::istreambuf_iterator<char>(in), {}};
    open(1);
    stroke({{900, 700}});
    const auto stored = pixels();
    leave();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    std::vector<uint8_t> huge(HistoryCtr::kMaxFileBytes + (size_t(1) << 20), 0);
    const std::vector<Case> cases = {
        {"one bit flipped", flipped},
        {"cut short", {good.begin(), good.begin() + std::ptrdiff_t(good.size() / 3)}},
        {"another picture's history", good},
        {"too large", huge},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.bytes);
        fs::remove(saveDir() / "Sketch000.undo.bad");
        restart();
        log_.clear();
        open(1);
        EXPECT_EQ(differing(pixels(), stored), 0u);
        EXPECT_FALSE(pm_->CanUndo());
        EXPECT_TRUE(fs::exists(saveDir() / "Sketch000.undo.bad"));
        EXPECT_FALSE(fs::exists(file));
        ASSERT_FALSE(log_.empty());
        EXPECT_NE(log_.back().find("set aside"), std::string::npos) << log_.back();
        // Colouring goes on with a fresh history, stored at the next save.
        stroke({{600, 100}});
        leave();
        EXPECT_TRUE(fs::exists(file));
        restart();
        open(1);
        ASSERT_TRUE(pm_->DoUndo());
        EXPECT_EQ(differing(pixels(), stored), 0u);
        EXPECT_FALSE(pm_->CanUndo());
        leave();
    }
}

TEST_F(HistoryTest, TheCapsDropTheOldestSteps) {
    HistoryCtr::Instance().limits.nMaxSteps = 3;
    open(1);
    std::vector<std::vector<cb::Rgba8>> states{pixels()};
    for (int i = 0; i < 5; ++i) {
        stroke({{100.0f + 50.0f * float(i), 100}, {100.0f + 50.0f * float(i), 400}});
        states.push_back(pixels());
    }
    EXPECT_EQ(history().listStep.size(), 3u);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pm_->DoUndo());
    EXPECT_FALSE(pm_->DoUndo());
    EXPECT_EQ(differing(pixels(), states[2]), 0u);  // the two oldest strokes stay painted

    // The memory cap over all sketches: the oldest step of any sketch goes first.
    while (pm_->DoRedo()) {
    }
    leave();
    open(2);
    auto& hc = HistoryCtr::Instance();
    hc.limits.nMaxSteps = 100;
    hc.limits.nMaxMemoryBytes = hc.MemoryBytes() + 1;  // room for nothing more
    auto serials = [](const SketchHistory& h) {
        std::vector<uint64_t> out;
        for (const auto& s : h.listStep) out.push_back(s.nSerial);
        return out;
    };
    const auto was = serials(history(1));
    stroke({{100, 100}, {300, 100}});
    const auto now = serials(history(1));
    EXPECT_LT(now.size(), was.size());
    EXPECT_TRUE(std::equal(now.begin(), now.end(), was.end() - std::ptrdiff_t(now.size())));  // the newest stay
    EXPECT_EQ(history(2).listStep.size(), 1u);
    EXPECT_LE(hc.MemoryBytes(), hc.limits.nMaxMemoryBytes);
}

// Saving while colouring: the play screen stores each change about a second after the hand
// rests and every few seconds during a long stroke, through the writer thread, with the history
// beside it; a restart shows the last stored step and undo takes it back.
class AutosaveTest : public HistoryTest {
protected:
    // Frames of the play screen, then whatever the writer has under way is finished and taken in.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step();
        PlayMgr::ApplySaves(true);
    }
    int written() const { return G_SaveCtr::Instance().filesWritten(); }
    std::vector<uint8_t> storedPng() {
        const auto bytes = cb::readRegularFile((saveDir() / "Sketch000.df").string(), size_t(64) << 20);
        return *store::NrbfReader::readSketchInfo(bytes).txbyte;
    }
    SketchHistory storedHistory() {
        const auto bytes = cb::readRegularFile((saveDir() / "Sketch000.undo").string(), size_t(64) << 20);
        return SketchHistory::Decode(bytes, kW, kH, size_t(64) << 20);
    }
    // The stored colouring is the paper as it is, and the stored history ends in it.
    void expectStoredAsShown() {
        const auto png = storedPng();
        cb::Texture back(1, 1);
        ASSERT_TRUE(back.loadPng(png));
        EXPECT_EQ(differing({back.pixels().begin(), back.pixels().end()}, pixels()), 0u);
        EXPECT_EQ(storedHistory().nPictureHash, SketchHistory::Hash64(png));
    }
};

TEST_F(AutosaveTest, ChangesAreStoredAfterARestAndDuringALongStrokeAndNothingWhileIdle) {
    open();
    const int start = written();
    frames(200);
    EXPECT_EQ(written(), start) << "written while nothing changed";
    EXPECT_FALSE(fs::exists(saveDir() / "Sketch000.df"));

    // A fill, then rest: not before a second of rest, then once.
    tool(G_Def::TOOLS::PAINT);
    stroke({{200, 200}});
    frames(55);
    EXPECT_EQ(written(), start) << "written before the hand rested";
    frames(10);
    EXPECT_EQ(written(), start + 1);
    expectStoredAsShown();
    EXPECT_EQ(storedHistory().listStep.size(), 1u);

    // The same fill again changes nothing: no step, nothing written.
    stroke({{200, 200}});
    frames(150);
    EXPECT_EQ(written(), start + 1);

    // A stroke that goes on for five seconds is written while the finger is still down.
    tool(G_Def::TOOLS::CRAYON);
    G_Data::Instance().nSelectColor = 4;
    finger(0, {100, 100}, 'd');
    engine_->step();
    for (int i = 0; i < 300; ++i) {
        finger(0, {100.0f + float(i % 50) * 5.0f, 100.0f + float(i % 7) * 20.0f}, 'm');
        engine_->step();
    }
    PlayMgr::ApplySaves(true);
    const int during = written();
    EXPECT_GE(during, start + 2) << "a long stroke was not written while it went on";
    {
        const auto png = storedPng();
        cb::Texture back(1, 1);
        ASSERT_TRUE(back.loadPng(png));
        EXPECT_EQ(back.getPixel32(100, 100), cb::toRgba8(kBlue)) << "the stroke's beginning is not stored";
        EXPECT_EQ(storedHistory().nPictureHash, SketchHistory::Hash64(png));
    }
    finger(0, {100, 100}, 'u');
    frames(70);
    EXPECT_GT(written(), during);
    expectStoredAsShown();
    // The pieces the saves cut from the stroke are one step again: one undo takes it back.
    EXPECT_EQ(history().listStep.size(), 2u);
    EXPECT_EQ(storedHistory().listStep.size(), 2u);
    const auto stroked = pixels();

    // A new run after the files were left as they are (nothing stored on the way out).
    G_Data::ResetForTest();
    G_SaveCtr::ResetForTest();
    G_SaveCtr::Instance().Load_File();
    open();
    EXPECT_EQ(differing(pixels(), stroked), 0u) << "the restart does not show the last stored step";
    ASSERT_TRUE(pm_->DoUndo());
    EXPECT_EQ(pm_->txPaper->getPixel32(200, 200), cb::toRgba8(kRed)) << "undo took more than the stroke";
    EXPECT_NE(pm_->txPaper->getPixel32(100, 100), cb::toRgba8(kBlue));
    ASSERT_TRUE(pm_->DoUndo());
    EXPECT_TRUE(painted().empty());
}

// Home, pause and leaving still store at once, after what the writer has under way; a writer
// that is slow to start never writes an older paper over a newer one.
TEST_F(AutosaveTest, LeavingWaitsForTheWriterAndStoresTheNewestPaper) {
    open();
    tool(G_Def::TOOLS::PAINT);
    PaperWriter::Instance().HoldForTest(true);
    stroke({{200, 200}});
    for (int i = 0; i < 70; ++i) engine_->step();
    EXPECT_TRUE(PaperWriter::Instance().Busy()) << "the autosave was not handed over";
    G_Data::Instance().nSelectColor = 4;
    stroke({{900, 700}});
    leave();  // releases the writer and waits for it
    EXPECT_FALSE(PaperWriter::Instance().Busy());
    cb::Texture back(1, 1);
    ASSERT_TRUE(back.loadPng(storedPng()));
    EXPECT_EQ(back.getPixel32(200, 200), cb::toRgba8(kRed));
    EXPECT_EQ(back.getPixel32(900, 700), cb::toRgba8(kBlue));
    EXPECT_EQ(storedHistory().listStep.size(), 2u);
    EXPECT_EQ(storedHistory().nPictureHash, SketchHistory::Hash64(storedPng()));
}
