// The string table: every text in both languages with the same parts, and the texts that are put
// together from parts read as they did when each screen built them itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Strings.h"
#include "paper/PlaySpotFinder.h"
#include "os/Application.h"
#include "store/StoreError.h"
#include "support/AppGlobals.h"

namespace {

std::set<std::string> marks(const char* text) {
    std::set<std::string> out;
    const std::string s = text;
    for (size_t i = 0; i + 2 < s.size(); ++i)
        if (s[i] == '{' && s[i + 2] == '}') out.insert(s.substr(i, 3));
    return out;
}

TEST(Strings, EveryTextHasBothLanguagesWithTheSameParts) {
    ASSERT_EQ(Strings::Table().size(), size_t(TextId::Count));
    for (const Strings::Entry& e : Strings::Table()) {
        SCOPED_TRACE(e.english);
        ASSERT_NE(e.korean, nullptr);
        ASSERT_NE(e.english, nullptr);
        EXPECT_GT(std::string(e.english).size(), 0u);
        // Korean words are Hangul: bytes past ASCII.
        EXPECT_NE(std::string(e.korean).find_first_of("\xEA\xEB\xEC\xED"), std::string::npos) << e.korean;
        EXPECT_EQ(marks(e.korean), marks(e.english));
        EXPECT_STREQ(Strings::Get(e.id, true), e.korean);
        EXPECT_STREQ(Strings::Get(e.id, false), e.english);
    }
}

TEST(Strings, TextsWithPartsReadAsTheScreensWroteThem) {
    cbtest::resetAppGlobals(cb::SystemLanguage::Korean);
    EXPECT_EQ(Strings::Format(TextId::ExportSavedTo, {"~/Pictures", "a.png"}), "~/Pictures 폴더에 저장했어요:\na.png");
    EXPECT_EQ(PlaySpotFinder::CountText(3), "남은 곳 3군데");
    EXPECT_EQ(PlaySpotFinder::CountText(1), "남은 곳 1군데");
    EXPECT_EQ(PlaySpotFinder::CountText(0), "다 칠했어요! 참 잘했어요!");
    EXPECT_EQ(SaveFailedText(StoreError("/d/SaveData/Sketch001.df", "x", StoreError::Cause::FolderInFilesPlace)),
              "저장할 수 없어요: Sketch001.df 자리에 폴더가 있어요. 폴더를 치우면 다음에 저장돼요");
    EXPECT_EQ(Strings::Format(TextId::PictureTooManyPixels, {"9000", "5000", "45", "40"}),
              "그림이 너무 커요 (9000 x 5000, 45 메가픽셀; 최대 40).");

    cbtest::resetAppGlobals(cb::SystemLanguage::English);
    EXPECT_EQ(Strings::Format(TextId::ExportSavedTo, {"~/Pictures", "a.png"}),
              "Saved in the folder ~/Pictures as\na.png");
    EXPECT_EQ(PlaySpotFinder::CountText(3), "3 spots left");
    EXPECT_EQ(PlaySpotFinder::CountText(1), "1 spot left");
    EXPECT_EQ(PlaySpotFinder::CountText(0), "All coloured in! Well done!");
    EXPECT_EQ(SaveFailedText(StoreError("/d/SaveData/", "x", StoreError::Cause::FileInFoldersPlace)),
              "Cannot save: SaveData is a file, not a folder. Move it and it saves next time");
    EXPECT_EQ(Strings::Format(TextId::FileUnreadable, {"a.png", "no access"}),
              "The file a.png cannot be read (no access).");
    EXPECT_EQ(Strings::Get(TextId::Unlocked), std::string("Unlocked!"));
}

TEST(Strings, FormatFillsOnlyTheMarksItHasPartsFor) {
    // A part is put in as it is, even when it looks like a mark; a mark without a part stays.
    EXPECT_EQ(Strings::Format("{0} and {1}", {"{1}"}), "{1} and {1}");
    EXPECT_EQ(Strings::Format("{0}{0}", {"x"}), "xx");
    EXPECT_EQ(Strings::Format("{", {"x"}), "{");
    EXPECT_EQ(Strings::Format("{a}", {"x"}), "{a}");
    EXPECT_EQ(Strings::Format("", {"x"}), "");
}

}  // namespace
