// The sketch library: which sketch a number or a text names, which files belong to it, and the
// read-ahead and unwritten state it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/G_Data.h"
#include "library/ImportedSketches.h"
#include "library/SketchLibrary.h"
#include "library/SketchRef.h"
#include "render/Resources.h"
#include "render/Texture.h"
#include "store/G_SaveCtr.h"
#include "support/AppGlobals.h"
#include "support/TempDir.h"

namespace {

// The stored forms: the sketch number as text, as Finished.txt, --sketch and ?sketch= hold it.
TEST(SketchRef, ParsesTheStoredNumbersAndFormatsThemBack) {
    struct Case {
        const char* text;
        bool own;
        int value;
    };
    for (const Case& c : {Case{"1", false, 1}, Case{"9", false, 9}, Case{"12", false, 12}, Case{"13", true, 1},
                          Case{"20", true, 8}, Case{"111", true, 99}}) {
        SCOPED_TRACE(c.text);
        const SketchRef ref = SketchRef::Parse(c.text);
        EXPECT_EQ(ref.IsOwn(), c.own);
        EXPECT_EQ(ref.Value(), c.value);
        EXPECT_EQ(ref.Format(), c.text);
        EXPECT_EQ(ref, c.own ? SketchRef::Own(c.value) : SketchRef::Book(c.value));
    }
    // Every number there is goes round: number, index and text agree.
    for (int number = 1; number <= SketchRef::kMaxNumber; ++number) {
        const SketchRef ref = SketchRef::FromNumber(number);
        ASSERT_EQ(ref.Number(), number);
        ASSERT_EQ(ref.Index(), number - 1);
        ASSERT_EQ(SketchRef::FromIndex(number - 1), ref);
        ASSERT_EQ(SketchRef::Parse(ref.Format()), ref);
        ASSERT_EQ(ref.IsOwn(), SketchRef::IsOwnNumber(number));
    }
    EXPECT_EQ(SketchRef::Parse("007"), SketchRef::Book(7));
    EXPECT_EQ(SketchRef::Parse("0000000000000000000013"), SketchRef::Own(1));
    EXPECT_LT(SketchRef::Book(12), SketchRef::Own(1));
    EXPECT_NE(SketchRef::Book(1), SketchRef::Own(1));
}

TEST(SketchRef, RefusesWhatNamesNoSketchSayingWhy) {
    struct Case {
        std::string text;
        const char* said;  // part of the error's text
    };
    const std::vector<Case> cases = {
        {"", "empty"},           {"0", "1 to 12"},
        {"112", "out of range"}, {"99999999999999999999", "out of range"},
        {"-1", "digits only"},   {"+3", "digits only"},
        {" 3", "digits only"},   {"3 ", "digits only"},
        {"3a", "digits only"},   {"0x0d", "digits only"},
        {"000", "1 to 12"},      {std::string("1\0", 2), "digits only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        try {
            SketchRef::Parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const SketchRefError& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
            if (!c.text.empty() && c.text.find('\0') == std::string::npos && c.text.size() < 40) {
                EXPECT_NE(std::string(e.what()).find("\"" + c.text + "\""), std::string::npos) << e.what();
            }
        }
    }
    EXPECT_THROW(SketchRef::Book(0), SketchRefError);
    EXPECT_THROW(SketchRef::Book(13), SketchRefError);
    EXPECT_THROW(SketchRef::Own(0), SketchRefError);
    EXPECT_THROW(SketchRef::Own(100), SketchRefError);
    EXPECT_THROW(SketchRef::FromNumber(0), SketchRefError);
    EXPECT_THROW(SketchRef::FromNumber(-5), SketchRefError);
    EXPECT_THROW(SketchRef::FromIndex(SketchRef::kMaxNumber), SketchRefError);
}

// The names old stores and the assets hold: they must never change.
TEST(SketchLibrary, NamesEachSketchsFilesAsStoresAndAssetsHoldThem) {
    cbtest::resetAppGlobals(cb::SystemLanguage::English);
    G_SaveCtr::Instance().t_FilePath = "data/";
    using P = SketchLibrary::Picture;
    EXPECT_EQ(SketchLibrary::BookFolder(1), "sketch/0001/");
    EXPECT_EQ(SketchLibrary::BookFolder(9), "sketch/0009/");
    EXPECT_EQ(SketchLibrary::BookFolder(10), "sketch/0010/");
    EXPECT_EQ(SketchLibrary::BookFolder(12), "sketch/0012/");
    EXPECT_EQ(SketchLibrary::PicturePath(SketchRef::Book(3), P::Map), "sketch/0003/a");
    EXPECT_EQ(SketchLibrary::PicturePath(SketchRef::Book(12), P::Line), "sketch/0012/b");
    EXPECT_EQ(SketchLibrary::PicturePath(SketchRef::Own(2), P::Map), "data/Picture002a.png");
    EXPECT_EQ(SketchLibrary::PicturePath(SketchRef::Own(99), P::Line), "data/Picture099b.png");
    EXPECT_EQ(ImportedSketches::MapFileName(7), "Picture007a.png");
    EXPECT_EQ(ImportedSketches::LineFileName(7), "Picture007b.png");
    EXPECT_EQ(ImportedSketches::RecordFileName(7), "Picture007.json");
    EXPECT_EQ(ImportedSketches::ColouringFileName(7), "Picture007c.png");
    // Own picture k's history is the store's history file of sketch number 12 + k.
    EXPECT_EQ(ImportedSketches::HistoryFileName(7), "Sketch018.undo");
    EXPECT_EQ(ImportedSketches::WaitingHistoryFileName(1), "Sketch012.undo.new");
    cbtest::resetAppGlobals(cb::SystemLanguage::English);
}

// A picture read ahead is handed over once, to the load of that very picture in that very folder;
// a plain read leaves it be.
TEST(SketchLibrary, ReadAheadGoesToTheLoadOfThatPictureOnce) {
    cbtest::resetAppGlobals(cb::SystemLanguage::English);
    cbtest::TempDir one("cblibrary"), two("cblibrary");
    for (const auto* dir : {&one, &two}) {
        cb::Texture line(4, 3);
        const std::vector<uint8_t> png = line.encodePng();
        for (const std::string& name : {ImportedSketches::MapFileName(1), ImportedSketches::LineFileName(1)})
            std::ofstream(dir->file(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    using P = SketchLibrary::Picture;
    const SketchRef own = SketchRef::Own(1);
    G_SaveCtr::Instance().t_FilePath = one.str() + "/";

    const auto throwsNaming = [&](P picture, const std::string& name) {
        try {
            SketchLibrary::LoadPicture(own, picture);
            ADD_FAILURE() << name << " loaded";
        } catch (const cb::ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    };

    SketchLibrary::Prefetch(own, P::Line);
    EXPECT_EQ(SketchLibrary::ReadPicture(own, P::Line)->width(), 4);
    std::filesystem::remove(one.file(ImportedSketches::LineFileName(1)));
    EXPECT_EQ(SketchLibrary::LoadPicture(own, P::Map)->width(), 4);         // another picture: read afresh
    const cb::TexturePtr ahead = SketchLibrary::LoadPicture(own, P::Line);  // the file is gone
    EXPECT_EQ(ahead->width(), 4);
    EXPECT_EQ(ahead->name(), ImportedSketches::LineFileName(1));
    throwsNaming(P::Line, "Picture001b.png");  // handed over once

    // Read ahead in one data folder, asked for in another: read there.
    SketchLibrary::Prefetch(own, P::Map);
    G_SaveCtr::Instance().t_FilePath = two.str() + "/";
    std::filesystem::remove(two.file(ImportedSketches::MapFileName(1)));
    throwsNaming(P::Map, "Picture001a.png");
    // After a drop there is nothing to hand over.
    G_SaveCtr::Instance().t_FilePath = one.str() + "/";
    SketchLibrary::Prefetch(own, P::Map);
    SketchLibrary::DropPrefetch();
    std::filesystem::remove(one.file(ImportedSketches::MapFileName(1)));
    throwsNaming(P::Map, "Picture001a.png");

    // A picture missing when read ahead fails at its load, naming it.
    SketchLibrary::Prefetch(own, P::Map);
    throwsNaming(P::Map, "Picture001a.png");
    cbtest::resetAppGlobals(cb::SystemLanguage::English);
}

}  // namespace
