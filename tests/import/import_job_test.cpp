// The import in steps: each call does one bounded piece of the work, the share done only grows,
// and the stored result is the one the all-at-once import gives. A refusal ends the job with the
// reason and stores nothing, wherever in the steps it comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "import/ImportJob.h"
#include "os/Application.h"
#include "os/Log.h"
#include "store/StoreError.h"
#include "library/ImportedSketches.h"
#include "support/ImportFixtures.h"
#include "support/TempDir.h"
#include "screens/ImportWords.h"

namespace {

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Steps the job to its end, checking the share done never falls; returns how many steps it took.
int runSteps(ImportJob& job) {
    int steps = 0;
    float last = job.Progress();
    EXPECT_EQ(last, job.Finished() ? 1.0f : 0.0f);
    while (job.Step()) {
        ++steps;
        EXPECT_GE(job.Progress(), last);
        EXPECT_LT(job.Progress(), 1.0f);
        last = job.Progress();
        if (steps > 100) break;
    }
    EXPECT_TRUE(job.Finished());
    EXPECT_FALSE(job.Step()) << "a finished job does nothing more";
    return steps + 1;
}

}  // namespace

TEST(ImportJob, StepByStepStoresWhatTheImportAtOnceStores) {
    cbtest::TempDir dir("cbimportjob");
    const std::string stepped = dir.str() + "/stepped/", atOnce = dir.str() + "/once/";
    write(dir.str() + "/page.jpg", importfix::jpeg(importfix::photograph(importfix::drawing(1.5, 0, 20, 235)), 60));

    const auto job = ImportJob::FromFile(stepped, dir.str() + "/page.jpg");
    const int steps = runSteps(*job);
    // Read, the decode's eight bands, the sheet looked for, fit, the sketch's nine, two encodings,
    // three files.
    EXPECT_EQ(steps, 25);
    ASSERT_FALSE(job->Refused()) << import_words::Words(*job);
    EXPECT_EQ(job->Progress(), 1.0f);
    EXPECT_EQ(job->Number(), 1);
    EXPECT_EQ(job->Regions(), 6);

    int regions = 0;
    EXPECT_EQ(ImportJob::ImportFile(atOnce, dir.str() + "/page.jpg", &regions), 1);
    EXPECT_EQ(regions, 6);
    for (const std::string& f : {ImportedSketches::MapFileName(1), ImportedSketches::LineFileName(1)})
        EXPECT_EQ(fileBytes(stepped + f), fileBytes(atOnce + f)) << f;
    ASSERT_EQ(ImportedSketches::List(stepped).size(), 1u);
    EXPECT_EQ(ImportedSketches::List(stepped)[0].record.strName, "page");
}

// Refused early (not a picture, no file, a picture the platform gave with pixels missing) or late
// (no lines, found only after the threshold): the reason, and nothing in the folder.
TEST(ImportJob, ARefusalAtAnyStepSaysWhyAndStoresNothing) {
    cbtest::TempDir dir("cbimportjob");
    const std::string folder = dir.str() + "/data/";
    std::ofstream(dir.str() + "/notes.png") << "shopping list";
    write(dir.str() + "/blank.jpg", importfix::jpeg(importfix::photograph(importfix::drawing(1, 0, 235, 235)), 80));
    std::filesystem::create_directories(dir.str() + "/folder.png");
    picture_import::GrayPicture torn = importfix::drawing();
    torn.v.resize(100);

    struct Case {
        std::unique_ptr<ImportJob> job;
        const char* says;
    };
    Case cases[] = {
        {ImportJob::FromFile(folder, dir.str() + "/notes.png"), "not a picture"},
        {ImportJob::FromFile(folder, dir.str() + "/missing.png"), "There is no picture file"},
        {ImportJob::FromFile(folder, dir.str() + "/folder.png"), "There is no picture file"},
        {ImportJob::FromFile(folder, dir.str() + "/blank.jpg"), "No lines"},
        {ImportJob::FromPicture(folder, "torn.png", torn), "could not be read"},
    };
    for (Case& c : cases) {
        runSteps(*c.job);
        EXPECT_TRUE(c.job->Refused()) << c.says;
        EXPECT_NE(import_words::Words(*c.job).find(c.says), std::string::npos) << import_words::Words(*c.job);
        EXPECT_EQ(c.job->Number(), 0);
        EXPECT_THROW(c.job->RunToEnd(), picture_import::ImportError);
    }
    EXPECT_FALSE(std::filesystem::exists(folder) && !std::filesystem::is_empty(folder));

    // A write that fails (a file where the data folder should be) ends the job with the store's
    // reason, and no import is listed.
    std::ofstream(dir.str() + "/notafolder") << "x";
    const auto unwritable = ImportJob::FromPicture(dir.str() + "/notafolder/", "page.png", importfix::drawing());
    runSteps(*unwritable);
    EXPECT_TRUE(unwritable->Refused());
    EXPECT_FALSE(import_words::Words(*unwritable).empty());
    EXPECT_THROW(unwritable->RunToEnd(), StoreError);

    // A picture the platform decoded begins at looking for the sheet, its bar at 0 all the same.
    const auto decoded = ImportJob::FromPicture(folder, "camera.jpg", importfix::drawing());
    EXPECT_EQ(runSteps(*decoded), 16);
    EXPECT_FALSE(decoded->Refused()) << import_words::Words(*decoded);
}

// On a Korean device the reasons are Korean; elsewhere they stay as they were.
TEST(ImportJob, TheReasonIsInTheDevicesLanguage) {
    cbtest::TempDir dir("cbimportjob");
    std::ofstream(dir.str() + "/notes.png") << "shopping list";
    write(dir.str() + "/blank.jpg", importfix::jpeg(importfix::drawing(1, 0, 235, 235), 80));
    struct Case {
        std::string file;
        const char* korean;
        const char* english;
    };
    const Case cases[] = {
        {"notes.png", "그림 파일(PNG 또는 JPEG)이 아니에요.", "This file is not a picture (PNG or JPEG)."},
        {"blank.jpg", "이 그림에서 선을 찾지 못했어요.", "No lines were found in this picture."},
        {"missing.png", "그림 파일이 없어요.", "There is no picture file at "},
    };
    const cb::SystemLanguage before = cb::Application::systemLanguage();
    for (const Case& c : cases)
        for (cb::SystemLanguage lang : {cb::SystemLanguage::Korean, cb::SystemLanguage::English}) {
            cb::Application::setSystemLanguage(lang);
            const auto job = ImportJob::FromFile(dir.str() + "/data/", dir.str() + "/" + c.file);
            while (job->Step()) {
            }
            const char* want = lang == cb::SystemLanguage::Korean ? c.korean : c.english;
            EXPECT_NE(import_words::Words(*job).find(want), std::string::npos) << import_words::Words(*job);
        }
    cb::Application::setSystemLanguage(before);
}

// A write the device refuses is told in the device's language without the store's English text
// or a path of the device; the store's reason goes to the log.
TEST(ImportJob, AStoreFailureIsToldInTheDevicesLanguageWithTheReasonInTheLog) {
    cbtest::TempDir dir("cbimportjob");
    std::ofstream(dir.str() + "/notafolder") << "x";
    std::vector<std::string> logged;
    const cb::Log::Sink old = cb::Log::setSink([&](cb::LogLevel, const std::string& line) { logged.push_back(line); });
    const cb::SystemLanguage before = cb::Application::systemLanguage();
    for (cb::SystemLanguage lang : {cb::SystemLanguage::Korean, cb::SystemLanguage::English}) {
        cb::Application::setSystemLanguage(lang);
        logged.clear();
        const auto job = ImportJob::FromPicture(dir.str() + "/notafolder/", "page.png", importfix::drawing());
        while (job->Step()) {
        }
        ASSERT_TRUE(job->Refused());
        EXPECT_EQ(import_words::Words(*job),
                  lang == cb::SystemLanguage::Korean
                      ? "내 그림을 간직하지 못했어요: 기기에 저장할 수 없었어요."
                      : "Your picture could not be kept: the device did not let it be stored.");
        EXPECT_EQ(import_words::Words(*job).find("notafolder"), std::string::npos);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("notafolder"), std::string::npos) << logged[0];
        EXPECT_THROW(job->RunToEnd(), StoreError) << "callers still get the store's failure";
    }
    cb::Application::setSystemLanguage(before);
    cb::Log::setSink(old);
}

// A file name that is not UTF-8 (Latin-1, from an old memory stick) is imported under a readable
// name; the messages that name such a path are readable text too.
TEST(ImportJob, AFileNameThatIsNotUtf8KeepsAReadableName) {
    cbtest::TempDir dir("cbimportjob");
    const std::string folder = dir.str() + "/data/";
    const std::string path = dir.str() + "/Caf\xE9 \xC0 la cr\xE8me.png";
    write(path, importfix::jpeg(importfix::drawing(0.5), 90));
    const auto job = ImportJob::FromFile(folder, path);
    runSteps(*job);
    ASSERT_FALSE(job->Refused()) << import_words::Words(*job);
    const auto list = ImportedSketches::List(folder);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].record.strName, "Café À la crème");

    const auto missing = ImportJob::FromFile(folder, dir.str() + "/gone\xFF.png");
    runSteps(*missing);
    ASSERT_TRUE(missing->Refused());
    EXPECT_NE(import_words::Words(*missing).find("gone\xC3\xBF.png"), std::string::npos)
        << import_words::Words(*missing);

    // Well-formed UTF-8 stays as it is; overlong forms, surrogates and cut sequences are bytes.
    EXPECT_EQ(ImportJob::ReadableName("그림 \xF0\x9F\x8E\xA8"), "그림 \xF0\x9F\x8E\xA8");
    EXPECT_EQ(ImportJob::ReadableName("\xC0\xAF"), "\xC3\x80\xC2\xAF");
    EXPECT_EQ(ImportJob::ReadableName("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80");
    EXPECT_EQ(ImportJob::ReadableName("ab\xE2\x82"), "ab\xC3\xA2\xC2\x82");
}
