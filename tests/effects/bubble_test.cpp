#include <filesystem>
#include <fstream>

#include "effects/EffectsFixture.h"
#include "effects/SpeakBubbleMgr.h"
#include "effects/SpeakBubbleMgr_Width.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

namespace fs = std::filesystem;

// Bubble artwork of known sizes in an asset folder of the test's own.
class BubbleTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        root = fs::temp_directory_path() /
               ("cb_bubble_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root);
        Piece("1_main/msg_bubble_0001", 200, 70);
        Piece("1_main/msg_bubble_0002", 200, 50);
        Piece("1_main/msg_bubble_0003", 200, 80);
        Piece("1_main/floor/speech/0001", 30, 90);
        Piece("1_main/floor/speech/0002", 40, 90);
        Piece("1_main/floor/speech/0003", 35, 90);
        cb::Resources::setRoot(root.string());
    }
    void TearDown() override {
        EffectsTest::TearDown();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Piece(const std::string& path, int w, int h) {
        cb::Texture t(w, h);
        t.fill({1, 1, 1, 1});
        auto bytes = t.encodePng();
        fs::path file = root / (path + ".png");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    template <class T>
    T& MakeBubble(cb::Vec2 size = {600, 300}) {
        cb::SceneObject& o = Staged("Bubble", {0, 0}, size);
        T& b = o.addComponent<T>();
        Go();
        return b;
    }
    static bool Shown(const cb::Image* i) { return i->object().activeSelf(); }

    fs::path root;
};

TEST_F(BubbleTest, CreatesItsPiecesAndTextAndStartsHidden) {
    auto& b = MakeBubble<SpeakBubbleMgr>();
    cb::SceneObject& o = b.object();
    // One top, five middle and one bottom piece plus the text make eight; all five middles exist
    // from the start and are only switched on and off later.
    ASSERT_EQ(o.childCount(), 8u);
    EXPECT_EQ(o.child(0)->name(), "Top");
    for (size_t i = 1; i <= 5; ++i) EXPECT_EQ(o.child(i)->name(), "Middle");
    EXPECT_EQ(o.child(6)->name(), "Bottom");
    EXPECT_EQ(o.child(7)->name(), "Message");
    EXPECT_EQ(b.ImgTopBubble->transform().sizeDelta(), cb::Vec2(200, 70));
    EXPECT_EQ(b.ImgMidBubble[0]->transform().pivot(), cb::Vec2(0, 0));
    EXPECT_EQ(b.ImgMidBubble[0]->transform().anchorMin(), cb::Vec2(0.5f, 0));
    EXPECT_EQ(b.txMsg->font(), "Font/ADOBEGOTHICSTD-BOLD");
    EXPECT_EQ(b.txMsg->fontSize(), 70);
    EXPECT_EQ(b.txMsg->color(), cb::Color::black());
    EXPECT_TRUE(b.txMsg->wrap());
    EXPECT_EQ(b.txMsg->transform().sizeDelta(), cb::Vec2(540, 100));
    ExpectVec3(b.txMsg->transform().localPosition(), {100, 150, 1});
    EXPECT_FALSE(Shown(b.ImgTopBubble));
    EXPECT_FALSE(Shown(b.ImgBottomBubble));
    for (auto* m : b.ImgMidBubble) EXPECT_FALSE(Shown(m));
    EXPECT_TRUE(b.GetState());
}

TEST_F(BubbleTest, OpensOverAHundredMillisecondsWithStackedPieces) {
    auto& b = MakeBubble<SpeakBubbleMgr>();
    // With the canvas at the origin, the world position read below can be compared directly with
    // the one given to SetView.
    canvas->transform().setLocalPosition({0, 0, 0});
    b.SetView({-300, 120, 0}, "안녕!", 3, 1.0f, 60, true);
    Frame(16);
    cb::Transform& t = b.transform();
    ExpectVec3(t.localScale(), {0, 0, 0});
    ExpectVec3(t.position(), {-300, 120, 0});
    EXPECT_FALSE(b.GetState());
    EXPECT_TRUE(Shown(b.ImgTopBubble));
    EXPECT_TRUE(Shown(b.ImgBottomBubble));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(b.ImgMidBubble[size_t(i)]), i < 3) << "middle " << i;
    // Pieces stack upwards from the bottom one, 80 high: the middles, 50 high each, start at 80,
    // 130 and 180. The top piece is expected at 180 + 70 = 250.
    ExpectVec3(b.ImgBottomBubble->transform().localPosition(), {0, 0, 1});
    ExpectVec3(b.ImgMidBubble[0]->transform().localPosition(), {0, 80, 1});
    ExpectVec3(b.ImgMidBubble[1]->transform().localPosition(), {0, 130, 1});
    ExpectVec3(b.ImgMidBubble[2]->transform().localPosition(), {0, 180, 1});
    ExpectVec3(b.ImgTopBubble->transform().localPosition(), {0, 250, 1});
    EXPECT_EQ(b.txMsg->text(), "안녕!");
    EXPECT_EQ(b.txMsg->fontSize(), 60);
    // Total height 80 + 3 x 50 + 70 = 300.
    ExpectVec3(b.txMsg->transform().localPosition(), {100, 180, 1});

    Frame(50);
    ExpectVec3(t.localScale(), {0.5f, 0.5f, 1});
    // This brings the growth to 50 + 49 = 99 ms, one short of the end, so the single millisecond
    // that follows pins the limit at exactly 100.
    Frame(49);
    EXPECT_FALSE(b.GetState());
    Frame(1);
    ExpectVec3(t.localScale(), {1, 1, 1});
    EXPECT_TRUE(b.GetState());
}

TEST_F(BubbleTest, OpeningTakesSevenSixteenMillisecondFrames) {
    auto& b = MakeBubble<SpeakBubbleMgr>();
    b.SetView({0, 0, 0}, "hi", 1, 0.8f, 60, true);
    Frame(16);
    int n = 0;
    // Six frames give 96 ms and the seventh 112, past the 100 ms limit; the scale must still stop
    // at the requested 0.8. The bound on n ends the loop if the opening never finishes.
    while (!b.GetState() && n < 100) {
        Frame(16);
        ++n;
    }
    EXPECT_EQ(n, 7);
    ExpectVec3(b.transform().localScale(), {0.8f, 0.8f, 1});
}

TEST_F(BubbleTest, CloseDuringOpeningWaitsForFullScaleThenShrinksAndHides) {
    auto& b = MakeBubble<SpeakBubbleMgr>();
    b.SetView({0, 0, 0}, "hi", 2, 1.0f, 60, true);
    Frame(16);
    Frame(40);
    // Only 40 of the 100 ms have passed, so the close request has to be remembered until the
    // opening is complete.
    b.SetClose();
    Frame(60);  // the opening ends at full scale; the close starts in the same frame
    ExpectVec3(b.transform().localScale(), {1, 1, 1});
    EXPECT_TRUE(b.bClosing);
    EXPECT_FLOAT_EQ(b.fScale, 1);
    Frame(50);
    ExpectVec3(b.transform().localScale(), {0.5f, 0.5f, 1});
    EXPECT_TRUE(Shown(b.ImgTopBubble));
    Frame(50);
    // Only x and y shrink to zero; z stays 1, unlike the all-zero scale at the start of an
    // opening.
    ExpectVec3(b.transform().localScale(), {0, 0, 1});
    EXPECT_FALSE(Shown(b.ImgTopBubble));
    EXPECT_FALSE(Shown(b.ImgMidBubble[0]));
    EXPECT_TRUE(b.GetState());
}

TEST_F(BubbleTest, OpenRequestsWhileClosing) {
    auto& b = MakeBubble<SpeakBubbleMgr>();
    b.SetView({0, 0, 0}, "one", 1, 1.0f, 60, true);
    Frame(16);
    Frame(100);  // open
    b.SetClose();
    b.SetView({0, 0, 0}, "ignored", 2, 1.0f, 60, true);  // a close is pending: ignored
    EXPECT_FALSE(b.bOpenSig);
    Frame(16);  // the close starts
    ASSERT_TRUE(b.bClosing);
    b.SetView({50, 0, 0}, "two", 2, 1.0f, 60, true);  // accepted, waits for the closing
    Frame(50);
    EXPECT_TRUE(b.bClosing);
    // The accepted request leaves the visible text alone; the new text and line count are applied
    // when its own opening starts.
    EXPECT_EQ(b.txMsg->text(), "one");
    Frame(50);  // closing ends
    EXPECT_FALSE(Shown(b.ImgTopBubble));
    EXPECT_TRUE(b.bOpenSig);
    Frame(16);  // the open starts
    EXPECT_TRUE(b.bOpening);
    EXPECT_EQ(b.txMsg->text(), "two");
    EXPECT_TRUE(Shown(b.ImgMidBubble[1]));
}

TEST_F(BubbleTest, PointingLeftMirrorsEveryPieceAndTheTextSide) {
    auto& b = MakeBubble<SpeakBubbleMgr>();
    b.SetView({0, 0, 0}, "left", 2, 1.0f, 60, false);
    // The mirroring is already in place when SetView returns, whereas the text changes sides in
    // the frame that starts the opening, hence the Frame call before the text check.
    EXPECT_EQ(b.ImgTopBubble->transform().localScale(), cb::Vec3(-1, 1, 1));
    EXPECT_EQ(b.ImgBottomBubble->transform().localScale(), cb::Vec3(-1, 1, 1));
    for (auto* m : b.ImgMidBubble) EXPECT_EQ(m->transform().localScale(), cb::Vec3(-1, 1, 1));
    Frame(16);
    EXPECT_FLOAT_EQ(b.txMsg->transform().localPosition().x, -100);
    EXPECT_FALSE(b.bDirection_Right);
}

TEST_F(BubbleTest, EnglishUsesASmallerFontAndLineCountIsKeptInRange) {
    G_Data::Instance().eLanguage = G_Def::LANGUAGE::ENGLISH;
    auto& b = MakeBubble<SpeakBubbleMgr>();
    b.SetView({0, 0, 0}, "Hello", 9, 1.0f, 60, true);
    // This bubble reduces the requested 60 to 50 for English; the horizontal one keeps the size it
    // is given.
    EXPECT_EQ(b.nFontSize, 50);
    EXPECT_EQ(b.nLineCount, 5);
    Frame(16);
    for (auto* m : b.ImgMidBubble) EXPECT_TRUE(Shown(m));
    b.SetClose();
    // The close first waits for the opening to finish: about seven frames to open and seven to
    // shrink, so twenty are enough to reach rest before the next SetView.
    Frames(20, 16);
    ASSERT_TRUE(b.GetState());
    b.SetView({0, 0, 0}, "Hello", 0, 1.0f, 60, true);
    EXPECT_EQ(b.nLineCount, 1);
}

TEST_F(BubbleTest, HorizontalPieceCountFromTextLengthIsClamped) {
    struct Case {
        G_Def::LANGUAGE lang;
        int fontSize;
        std::string text;
        int count;
    };
    const Case cases[] = {
        {G_Def::LANGUAGE::KOREAN, 60, "abcdefghijkl", 15},      // 60 x 12 / 40 = 18
        {G_Def::LANGUAGE::ENGLISH, 60, "abcdefghijkl", 7},      // 15, halved
        {G_Def::LANGUAGE::KOREAN, 40, "안녕하세요", 5},         // five UTF-16 units
        {G_Def::LANGUAGE::KOREAN, 30, "abcdef", 4},             // 4.5 truncated
        {G_Def::LANGUAGE::KOREAN, 20, "a\xF0\x9F\x98\x80", 1},  // an emoji counts two: 60 / 40
        {G_Def::LANGUAGE::KOREAN, 10, "ab", 1},                 // 0.5 would show no centre piece
        {G_Def::LANGUAGE::ENGLISH, 40, "ab", 1},                // 2 halved is 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.fontSize));
        Restart(16.6667, 1920, 1080);
        G_Data::Instance().eLanguage = c.lang;
        auto& b = MakeBubble<SpeakBubbleMgr_Width>();
        b.SetView({0, 0, 0}, c.text, 1.0f, c.fontSize, true);
        EXPECT_EQ(b.nCenterCount, c.count);
        EXPECT_EQ(b.nFontSize, c.fontSize);
    }
}

TEST_F(BubbleTest, HorizontalBubbleLaysOutRightwardsAtALocalPosition) {
    auto& b = MakeBubble<SpeakBubbleMgr_Width>();
    cb::SceneObject& o = b.object();
    // One left piece, fifteen centre pieces, one right piece and the text.
    ASSERT_EQ(o.childCount(), 18u);
    EXPECT_EQ(o.child(0)->name(), "Left");
    EXPECT_EQ(o.child(1)->name(), "Center");
    EXPECT_EQ(o.child(16)->name(), "Right");
    EXPECT_FALSE(b.txMsg->wrap());
    ExpectVec3(b.txMsg->transform().localPosition(), {20, 0, 1});

    // Shifting the stage makes local and world coordinates differ, which shows that this bubble
    // takes its position relative to its parent, while the vertical one takes a world position.
    stage->transform().setLocalPosition({100, 100, 0});
    b.SetView({-40, 60, 0}, "abcd", 1.0f, 30, true);  // 30 x 4 / 40 = 3 centre pieces
    Frame(16);
    ExpectVec3(b.transform().localPosition(), {-40, 60, 0});
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Shown(b.ImgCenterBubble[size_t(i)]), i < 3) << "centre " << i;
    // Centres start after the left piece's 30 and repeat every 40, so the third is at 30 + 2 x 40
    // = 110; the right piece is expected at 110 + 35 = 145.
    ExpectVec3(b.ImgLeftBubble->transform().localPosition(), {0, 0, 1});
    ExpectVec3(b.ImgCenterBubble[0]->transform().localPosition(), {30, 0, 1});
    ExpectVec3(b.ImgCenterBubble[2]->transform().localPosition(), {110, 0, 1});
    ExpectVec3(b.ImgRightBubble->transform().localPosition(), {145, 0, 1});
    // Width 30 + 3 x 40 + 35 = 185; centre piece 90 high.
    ExpectVec3(b.txMsg->transform().localPosition(), {92.5f, 55, 1});
    b.SetClose();
    Frames(20, 16);
    ASSERT_TRUE(b.GetState());
    b.SetView({0, 0, 0}, "abcd", 1.0f, 30, false);
    Frame(16);
    // Half the width of 185 again, now on the negative side because the bubble points left.
    EXPECT_FLOAT_EQ(b.txMsg->transform().localPosition().x, -92.5f);
    EXPECT_EQ(b.ImgRightBubble->transform().localScale(), cb::Vec3(-1, 1, 1));
}

TEST_F(BubbleTest, MissingArtworkIsReportedByPath) {
    fs::remove(root / "1_main/msg_bubble_0002.png");
    // Without this, a texture cached earlier could be used in place of the deleted file.
    cb::Resources::clearCache();
    cb::SceneObject& o = Staged("Bubble");
    o.addComponent<SpeakBubbleMgr>();
    try {
        // The exception is expected here and not from addComponent, which is why only Go() is
        // inside the try block.
        Go();
        FAIL() << "a bubble without its artwork was built";
    } catch (const cb::ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("1_main/msg_bubble_0002"), std::string::npos) << e.what();
    }
}

// Uses EffectsTest directly, because BubbleTest would point the resources at its own made-up
// artwork. Eight frames are one to start the opening and seven to pass 100 ms.
TEST_F(EffectsTest, ShippedBubbleArtworkAndFontLoad) {
    // The generated assets: both bubbles build and open, and the text font resolves.
    cb::SceneObject& v = Staged("Greeting", {0, 0}, {600, 300});
    auto& tall = v.addComponent<SpeakBubbleMgr>();
    cb::SceneObject& h = Staged("Label", {0, 0}, {600, 150});
    auto& wide = h.addComponent<SpeakBubbleMgr_Width>();
    Go();
    EXPECT_NO_THROW(cb::Resources::fontFile(tall.txMsg->font()));
    tall.SetView({0, 200, 0}, "반가워요!", 2, 1.0f, 70, true);
    wide.SetView({0, -200, 0}, "Hello", 1.0f, 50, false);
    Frames(8, 16);
    EXPECT_TRUE(tall.GetState());
    EXPECT_TRUE(wide.GetState());
    EXPECT_GT(tall.ImgMidBubble[0]->transform().sizeDelta().x, 0);
    EXPECT_GE(wide.nCenterCount, 1);
}

}  // namespace
