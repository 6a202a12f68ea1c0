// The settings record, its JSON form and the reconciliation Load_Cloud.
#include <gtest/gtest.h>

#include "services/sim/SimGameServices.h"
#include "store/StoreFixture.h"

using cb::DateTime;

namespace {
// The exact text for a record stamped 2024-03-05 07:08:09.010 with its settings untouched. It has
// no spaces, and the 10 milliseconds appear as a plain number without leading zeros. Comparing
// whole strings also fixes the names and the order of the fields.
const char* kStampedJson =
    R"({"dtLastSave":{"nYear":2024,"nMonth":3,"nDay":5,"nHour":7,"nMin":8,"nSec":9,"nMillSec":10},)"
    R"("GameData":{"bEffectSound":false,"bBGM":false,"eLanguage":0}})";

SaveDate dateOf(const DateTime& t) { return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}; }
void signIn(bool in) { cb::GameServices::setInstance(std::make_shared<cb::SimGameServices>(in)); }
}  // namespace

class G_SaveDataTest : public StoreFixture {};

TEST_F(G_SaveDataTest, AFreshInstanceHasInitialValues) {
    auto& s = G_SaveData::Instance();
    EXPECT_FALSE(s.saveString.has_value());
    EXPECT_EQ(s.nLoadState, 0);
    ASSERT_TRUE(s.m_saveData);
    EXPECT_EQ(*s.m_saveData, AllSaveData{});
    // KOREAN is the value written as 0 in kStampedJson.
    EXPECT_EQ(s.m_saveData->GameData.eLanguage, G_Def::LANGUAGE::KOREAN);
    EXPECT_EQ(&G_SaveData::Instance(), &s);
}

TEST_F(G_SaveDataTest, SerialisingAStampedRecordGivesThisJsonExactly) {
    // The clock is fixed because SaveData stamps the record with the current time before it
    // serialises it.
    DateTime::setNowForTest(DateTime{2024, 3, 5, 7, 8, 9, 10});
    G_SaveData::Instance().SaveData();
    ASSERT_TRUE(G_SaveData::Instance().saveString.has_value());
    EXPECT_EQ(*G_SaveData::Instance().saveString, kStampedJson);
}

TEST_F(G_SaveDataTest, DataCopySaveTouchesOnlyTheStamp) {
    auto& s = G_SaveData::Instance();
    s.m_saveData->GameData.bBGM = true;
    s.m_saveData->GameData.eLanguage = G_Def::LANGUAGE::ENGLISH;
    // The values differ from each other, so two swapped fields in the stamp would show.
    DateTime::setNowForTest(DateTime{1999, 12, 31, 23, 59, 58, 999});
    s.DataCopy_Save();
    EXPECT_EQ(s.m_saveData->dtLastSave, (SaveDate{1999, 12, 31, 23, 59, 58, 999}));
    EXPECT_TRUE(s.m_saveData->GameData.bBGM);
    EXPECT_EQ(s.m_saveData->GameData.eLanguage, G_Def::LANGUAGE::ENGLISH);
    // Stamping does not serialise: saveString stays null until SaveData is called. The two load
    // calls below have to leave it null as well.
    EXPECT_FALSE(s.saveString.has_value());
    s.LoadData();
    s.DataCopy_Load();
    EXPECT_FALSE(s.saveString.has_value());
}

TEST_F(G_SaveDataTest, JsonRoundTrips) {
    AllSaveData a;
    a.dtLastSave = {2030, 1, 2, 3, 4, 5, 6};
    a.GameData = {true, false, G_Def::LANGUAGE::JAPAN};
    const auto text = G_SaveData::ToJson(a);
    EXPECT_EQ(text.find(' '), std::string::npos);
    auto back = G_SaveData::FromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);
    // JSON null is neither an error nor a default record: it gives a null pointer, which callers
    // have to check for. Broken syntax, text in place of a number and a number in place of an
    // object all throw SaveDataError.
    EXPECT_EQ(G_SaveData::FromJson("null"), nullptr);
    EXPECT_THROW(G_SaveData::FromJson("{"), SaveDataError);
    EXPECT_THROW(G_SaveData::FromJson(R"({"dtLastSave":{"nYear":"soon"}})"), SaveDataError);
    EXPECT_THROW(G_SaveData::FromJson(R"({"dtLastSave":5})"), SaveDataError);
}

TEST_F(G_SaveDataTest, ResetDataStartsOver) {
    DateTime::setNowForTest(DateTime{2024, 3, 5, 7, 8, 9, 10});
    // The setting, the load state, the stamp and saveString are all moved away from their initial
    // values first, so each check after the reset has something to prove.
    G_SaveData::Instance().m_saveData->GameData.bEffectSound = true;
    G_SaveData::Instance().nLoadState = 3;
    G_SaveData::Instance().SaveData();
    G_SaveData::ResetData();
    // Instance() is asked again after the reset, so no reference from before it is used.
    auto& s = G_SaveData::Instance();
    EXPECT_FALSE(s.saveString.has_value());
    EXPECT_EQ(s.nLoadState, 0);
    EXPECT_EQ(s.m_saveData->dtLastSave, SaveDate{});
    EXPECT_FALSE(s.m_saveData->GameData.bEffectSound);
    EXPECT_FALSE(s.m_saveData->GameData.bBGM);
    EXPECT_EQ(s.m_saveData->GameData.eLanguage, G_Def::LANGUAGE::KOREAN);
}

// --- Load_Cloud --------------------------------------------------------------------------------

class LoadCloudTest : public StoreFixture {
protected:
    // The stamp of the cloud copy; the offsets of the file copy are counted from here.
    const DateTime kCloud{2024, 3, 5, 7, 8, 9, 10};
    // Puts a cloud copy stamped kCloud into saveString (with bBGM set, to tell it apart) and
    // returns a file record stamped `fileOffsetMs` after it.
    std::shared_ptr<AllSaveData> setUpCopies(int64_t fileOffsetMs) {
        // Signing in comes first, since otherwise Load_Cloud would adopt the file copy without
        // looking at the cloud text.
        signIn(true);
        auto& s = G_SaveData::Instance();
        DateTime::setNowForTest(kCloud);
        s.m_saveData->GameData.bBGM = true;
        // Turns the record in use, stamped kCloud, into the cloud text in saveString.
        s.SaveData();
        // A new record then takes its place, so that the tests can see by pointer whether
        // Load_Cloud adopted another one.
        original_ = std::make_shared<AllSaveData>();
        s.m_saveData = original_;
        auto file = std::make_shared<AllSaveData>();
        // An offset of 5001, for example, gives 07:08:14.011. The bEffectSound flag marks this
        // copy as the file's.
        file->dtLastSave = dateOf(kCloud.addMilliseconds(fileOffsetMs));
        file->GameData.bEffectSound = true;
        return file;
    }
    std::shared_ptr<AllSaveData> original_;
};

TEST_F(LoadCloudTest, WithinFiveSecondsTheNewerCopyIsAdopted) {
    // The limit is inclusive: 5000 ms puts the file copy at 07:08:14.010, and that still counts as
    // close enough.
    for (int64_t apart : {int64_t(1), int64_t(4999), int64_t(5000)}) {
        // The file copy newer.
        auto file = setUpCopies(apart);
        std::shared_ptr<AllSaveData> cloud;
        EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 1) << apart;
        EXPECT_EQ(G_SaveData::Instance().m_saveData, file) << apart;  // the record object itself
        ASSERT_TRUE(cloud);
        EXPECT_TRUE(cloud->GameData.bBGM);
        EXPECT_EQ(cloud->dtLastSave, dateOf(kCloud));
        // The cloud copy newer.
        file = setUpCopies(-apart);
        // Emptied so that the pointer from the first half can't satisfy the checks of the second.
        cloud.reset();
        EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 1) << -apart;
        ASSERT_TRUE(cloud);
        // The record handed out through the parameter and the one adopted are the same object, so
        // a later change to one is seen in the other.
        EXPECT_EQ(G_SaveData::Instance().m_saveData, cloud) << -apart;
    }
}

TEST_F(LoadCloudTest, MoreThanFiveSecondsApartReturnsTwoAndChangesNothing) {
    // One millisecond past the limit on either side, and a whole day. With a day between them the
    // time of day is equal, so a comparison that left out the date would take the stamps for the
    // same.
    for (int64_t apart : {int64_t(5001), int64_t(-5001), int64_t(86400000)}) {
        auto file = setUpCopies(apart);
        // A copy of the contents, not of the pointer, so a change made inside the file record
        // would show.
        const auto fileCopy = *file;
        std::shared_ptr<AllSaveData> cloud;
        EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 2) << apart;
        EXPECT_EQ(G_SaveData::Instance().m_saveData, original_) << apart;
        EXPECT_EQ(*file, fileCopy);
        ASSERT_TRUE(cloud);  // it was parsed all the same
        EXPECT_TRUE(cloud->GameData.bBGM);
    }
}

TEST_F(LoadCloudTest, EqualStampsAdoptTheCloudCopy) {
    // With no difference neither copy is newer, and the tie goes to the cloud.
    auto file = setUpCopies(0);
    std::shared_ptr<AllSaveData> cloud;
    EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 1);
    EXPECT_EQ(G_SaveData::Instance().m_saveData, cloud);
    EXPECT_TRUE(G_SaveData::Instance().m_saveData->GameData.bBGM);
}

TEST_F(LoadCloudTest, NotSignedInAdoptsTheFileCopyAndLeavesTheCloudOneAlone) {
    // At 100 seconds apart a signed-in player would get 2. The result 1 shows that the stamps are
    // not compared here.
    auto file = setUpCopies(-100000);
    signIn(false);
    auto cloud = std::make_shared<AllSaveData>();
    // Shares the pointer, so the checks below cover both a replaced record and a changed one.
    const auto cloudBefore = cloud;
    EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 1);
    EXPECT_EQ(G_SaveData::Instance().m_saveData, file);
    EXPECT_EQ(cloud, cloudBefore);
    EXPECT_EQ(*cloud, AllSaveData{});
}

TEST_F(LoadCloudTest, WithNoGameServicesNobodyIsSignedIn) {
    auto file = setUpCopies(-100000);
    // Has to come after setUpCopies, which installs signed-in services.
    cb::GameServices::resetForTest();
    EXPECT_FALSE(cb::GameServices::signedIn());
    std::shared_ptr<AllSaveData> cloud;
    EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 1);
    EXPECT_EQ(G_SaveData::Instance().m_saveData, file);
    EXPECT_FALSE(cloud);
}

TEST_F(LoadCloudTest, ANullSaveStringAdoptsTheFileCopy) {
    signIn(true);
    auto file = std::make_shared<AllSaveData>();  // an unstamped record: not parsed, so no failure
    std::shared_ptr<AllSaveData> cloud;
    EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 1);
    EXPECT_EQ(G_SaveData::Instance().m_saveData, file);
    EXPECT_FALSE(cloud);
}

TEST_F(LoadCloudTest, AJsonNullAdoptsTheFileCopy) {
    signIn(true);
    G_SaveData::Instance().saveString = "null";
    auto file = std::make_shared<AllSaveData>();
    // Starts out non-null to show that the parsed null is handed out. This differs from the case
    // without a sign-in, where the parameter is left as it was.
    auto cloud = std::make_shared<AllSaveData>();
    EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 1);
    EXPECT_EQ(G_SaveData::Instance().m_saveData, file);
    EXPECT_FALSE(cloud);
}

TEST_F(LoadCloudTest, FailuresEndTheOperationBeforeAnythingIsAdopted) {
    auto file = setUpCopies(0);
    G_SaveData::Instance().saveString = "{not json";
    std::shared_ptr<AllSaveData> cloud;
    EXPECT_THROW(G_SaveCtr::Instance().Load_Cloud(file, cloud), SaveDataError);
    EXPECT_EQ(G_SaveData::Instance().m_saveData, original_);

    // The never-stamped all-zero record is not a valid date-time.
    file = setUpCopies(0);
    file->dtLastSave = SaveDate{};
    EXPECT_THROW(G_SaveCtr::Instance().Load_Cloud(file, cloud), SaveDataError);
    EXPECT_EQ(G_SaveData::Instance().m_saveData, original_);

    for (SaveDate bad :
         {SaveDate{2023, 2, 29, 0, 0, 0, 0}, SaveDate{2024, 13, 1, 0, 0, 0, 0}, SaveDate{2024, 1, 1, 24, 0, 0, 0},
          SaveDate{2024, 1, 1, 0, 60, 0, 0}, SaveDate{2024, 1, 1, 0, 0, 60, 0}, SaveDate{2024, 1, 1, 0, 0, 0, 1000},
          SaveDate{10000, 1, 1, 0, 0, 0, 0}}) {
        file = setUpCopies(0);
        file->dtLastSave = bad;
        EXPECT_THROW(G_SaveCtr::Instance().Load_Cloud(file, cloud), SaveDataError);
        EXPECT_EQ(G_SaveData::Instance().m_saveData, original_);
    }
    file = setUpCopies(0);
    file->dtLastSave = SaveDate{2024, 2, 29, 23, 59, 59, 999};  // a leap day is fine
    EXPECT_EQ(G_SaveCtr::Instance().Load_Cloud(file, cloud), 2);
}

// Settings JSON that a record cannot hold is refused with a clear error before anything is
// adopted: too large or too deep (refused before parsing, so a deep nest cannot exhaust the
// stack), numbers outside their field's type (no wrap-around, no fractions), a language that is
// not one. The record in use stays as it was.
TEST_F(LoadCloudTest, SettingsJsonOutOfBoundsIsRefusedAndChangesNothing) {
    // Takes the two numbers as text, so that a row can hold values no int could, such as 1e20.
    // Field order and spacing match ToJson, because accepted rows are compared with its output.
    auto record = [](const std::string& year, const std::string& language) {
        return "{\"dtLastSave\":{\"nYear\":" + year +
               ",\"nMonth\":3,\"nDay\":5,\"nHour\":7,\"nMin\":8,\"nSec\":9,\"nMillSec\":10},"
               "\"GameData\":{\"bEffectSound\":false,\"bBGM\":true,\"eLanguage\":" +
               language + "}}";
    };
    struct Row {
        const char* what;
        std::string json;
        const char* says;  // part of the error; empty: accepted
    };
    // Each refused row breaks one rule. Cut to 32 bits, 4294969320 would become 2024 and
    // 4294967297 would become language 1, both of which look valid, so the range has to be checked
    // before the conversion. Spaces after a record are legal JSON, so the padded row fails on size
    // alone, while nine nested arrays are just 18 bytes and fail on depth alone.
    const Row rows[] = {
        {"a record", record("2024", "1"), ""},
        {"the largest year an int holds", record("2147483647", "2"), ""},
        {"100,000 nested arrays", std::string(100000, '[') + std::string(100000, ']'), "bytes, more than"},
        {"nine nested arrays", std::string(9, '[') + std::string(9, ']'), "nests deeper"},
        {"padding past the size limit", record("2024", "1") + std::string(4096, ' '), "bytes, more than"},
        {"a year of 2^32 + 2024", record("4294969320", "1"), "out of the range of a 32-bit integer"},
        {"a year below an int", record("-2147483649", "1"), "out of the range of a 32-bit integer"},
        {"a year of 1e20", record("1e20", "1"), "must be a whole number"},
        {"a year of 2024.5", record("2024.5", "1"), "must be a whole number"},
        {"language 7", record("2024", "7"), "eLanguage 7 is not a language"},
        {"language -1", record("2024", "-1"), "eLanguage -1 is not a language"},
        {"a language of 2^32 + 1", record("2024", "4294967297"), "out of the range"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto file = setUpCopies(0);
        G_SaveData::Instance().saveString = row.json;
        std::shared_ptr<AllSaveData> cloud;
        if (!*row.says) {
            // Accepted rows go through FromJson directly, since Load_Cloud would also check the
            // stamp as a date and a year of 2147483647 would fail there. Getting the same text
            // back shows that no number was altered on the way.
            std::shared_ptr<AllSaveData> parsed;
            ASSERT_NO_THROW(parsed = G_SaveData::FromJson(row.json));
            EXPECT_EQ(G_SaveData::ToJson(*parsed), row.json);
            continue;
        }
        try {
            G_SaveCtr::Instance().Load_Cloud(file, cloud);
            ADD_FAILURE() << "accepted";
        } catch (const SaveDataError& e) {
            // Matching the text makes sure that the row was refused for its own reason and not by
            // some other check.
            EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
        }
        EXPECT_EQ(G_SaveData::Instance().m_saveData, original_);
        // The pointer alone would not show a record that was filled in place before the error, so
        // the contents are compared too.
        EXPECT_EQ(*original_, AllSaveData{});
    }
}
