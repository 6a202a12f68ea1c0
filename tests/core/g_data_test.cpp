// G_Data: one instance, created on first use with its initial values; G_Def's sizes.
#include <gtest/gtest.h>

#include "core/G_Data.h"
#include "platform/EngineTestSupport.h"

// G_Data starts with the defaults the screens, tools and store rely on.
class G_DataDefaults : public enginetest::EngineFixture {
protected:
    void SetUp() override {
        // The engine fixture comes up before the data is reset, and TearDown runs the two in the
        // opposite order, so both resets happen while the fixture is up.
        EngineFixture::SetUp();
        G_Data::ResetForTest();
    }
    void TearDown() override {
        G_Data::ResetForTest();
        EngineFixture::TearDown();
    }
};

TEST_F(G_DataDefaults, FirstInstanceHoldsTheInitialValues) {
    G_Data& d = G_Data::Instance();
    EXPECT_EQ(&d, &G_Data::Instance());
    EXPECT_EQ(d.nElipsedTime, 0);
    EXPECT_EQ(d.eLanguage, G_Def::LANGUAGE::KOREAN);
    EXPECT_EQ(d.eSelectTool, G_Def::TOOLS::CRAYON);
    EXPECT_EQ(d.nSelectColor, 1);
    EXPECT_EQ(d.nSelectPattern, 1);
    EXPECT_EQ(d.fVolumeBGM, 1.0f);
    EXPECT_EQ(d.fVolumeSound, 1.0f);
    EXPECT_FALSE(d.bAdSuccess);
    ASSERT_EQ(d.arrSketch.size(), 12u);
    for (const auto& s : d.arrSketch) EXPECT_FALSE(s.txbyte.has_value());
    ASSERT_EQ(d.bLockSketch.size(), 100u);
    // Sketches 0 to 2 start unlocked and 3 to 99 locked: i >= 3 is false for 2 and true for 3. The
    // size assertion above keeps the index in range.
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(d.bLockSketch[i], i >= 3) << i;
    ASSERT_TRUE(d.txBrush);
    EXPECT_EQ(d.txBrush->name(), "menu/palette/texture/01");
    EXPECT_EQ(d.scMsgBalloon, nullptr);
    EXPECT_EQ(d.scSoundMgr, nullptr);
    EXPECT_EQ(int(G_Def::TOOLS::MAX), 6);
    EXPECT_EQ(G_Def::SIZE::PAPER_WIDTH * G_Def::SIZE::PAPER_HEIGHT, 1680746);

    d.nSelectColor = 9;
    // The value is read through a new Instance() call, so the check does not depend on d still
    // referring to the current object.
    G_Data::ResetForTest();
    EXPECT_EQ(G_Data::Instance().nSelectColor, 1) << "a reset starts from the defaults";
}
