// The import's faults and the words a person reads for them: every fault has its words in both
// languages, the error itself holds none, and a refusal is worded in the language of the moment
// it is shown, not of the moment it happened.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "import/Picture_Import.h"
#include "os/Application.h"
#include "screens/ImportWords.h"

namespace {

using picture_import::ImportError;
using picture_import::ImportFault;

struct Worded {
    ImportFault fault;
    std::vector<std::string> facts;
    const char* korean;
    const char* english;
};

const std::vector<Worded>& table() {
    static const std::vector<Worded> t = {
        {ImportFault::PictureEmpty, {}, "빈 그림이에요.", "This picture is empty."},
        {ImportFault::PictureSideTooLarge,
         {"70000", "10", "65535"},
         "그림이 너무 커요 (70000 x 10; 한 변은 최대 65535 픽셀).",
         "This picture is too large (70000 x 10; at most 65535 pixels a side)."},
        {ImportFault::PictureTooManyPixels,
         {"9000", "5000", "45", "40"},
         "그림이 너무 커요 (9000 x 5000, 45 메가픽셀; 최대 40).",
         "This picture is too large (9000 x 5000, 45 megapixels; at most 40)."},
        {ImportFault::FileTooLarge,
         {},
         "이 파일은 256 MB보다 커요. 색칠할 그림이 아니에요.",
         "This file is larger than 256 MB; it is not a picture to colour."},
        {ImportFault::NotAPicture,
         {},
         "그림 파일(PNG 또는 JPEG)이 아니에요.",
         "This file is not a picture (PNG or JPEG)."},
        {ImportFault::PictureUnreadable, {}, "이 그림을 읽을 수 없어요.", "This picture could not be read."},
        {ImportFault::NoPictureFile, {"a.png"}, "a.png 에 그림 파일이 없어요.", "There is no picture file at a.png."},
        {ImportFault::FileUnreadable,
         {"a.png", "no access"},
         "a.png 파일을 읽을 수 없어요 (no access).",
         "The file a.png cannot be read (no access)."},
        {ImportFault::ImportFull,
         {"99"},
         "내 그림이 벌써 99장이에요. 하나를 먼저 지워 주세요.",
         "There are already 99 pictures of your own; remove one first."},
        {ImportFault::JpegCutShort, {}, "JPEG 파일이 중간에 잘렸어요.", "This JPEG file is cut short."},
        {ImportFault::JpegDamaged,
         {"bad Huffman table"},
         "JPEG 파일이 망가졌어요 (bad Huffman table).",
         "This JPEG file is damaged (bad Huffman table)."},
        {ImportFault::JpegUnsupported,
         {},
         "여기서는 JPEG 그림을 열 수 없어요. PNG 그림을 써 주세요.",
         "JPEG pictures cannot be opened here; use a PNG."},
        {ImportFault::PngCutShort, {}, "PNG 파일이 중간에 잘렸어요.", "This PNG file is damaged (it is cut short)."},
        {ImportFault::PngDamaged,
         {"bad PNG palette"},
         "PNG 파일이 망가졌어요 (bad PNG palette).",
         "This PNG file is damaged (bad PNG palette)."},
        {ImportFault::PngDataShort,
         {},
         "PNG 파일이 망가졌어요 (그림 데이터가 모자라요).",
         "This PNG file is damaged (its image data ends early)."},
        {ImportFault::PngDataCorrupt,
         {},
         "PNG 파일이 망가졌어요 (그림 데이터가 망가졌어요).",
         "This PNG file is damaged (its image data is corrupt)."},
        {ImportFault::NoLines,
         {},
         "이 그림에서 선을 찾지 못했어요. 진한 선이 있는 그림이나 색칠 공부 종이를 써 주세요.",
         "No lines were found in this picture. Use a drawing or a colouring page with dark lines."},
        {ImportFault::NothingEnclosed,
         {},
         "이 그림의 선은 색칠할 곳을 둘러싸지 않아요.",
         "No lines were found in this picture that close any area to colour."},
        {ImportFault::NotKept,
         {},
         "내 그림을 간직하지 못했어요: 기기에 저장할 수 없었어요.",
         "Your picture could not be kept: the device did not let it be stored."},
        {ImportFault::Failed,
         {},
         "이 그림을 색칠할 그림으로 만들지 못했어요. 아무것도 저장하지 않았어요.",
         "This picture could not be made into a sketch; nothing was kept."},
    };
    return t;
}

TEST(ImportWords, EveryFaultHasItsWordsInBothLanguages) {
    std::set<ImportFault> seen;
    for (const Worded& w : table()) {
        SCOPED_TRACE(picture_import::FaultName(w.fault));
        seen.insert(w.fault);
        cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
        EXPECT_EQ(import_words::Words(w.fault, w.facts), w.korean);
        cb::Application::setSystemLanguage(cb::SystemLanguage::English);
        EXPECT_EQ(import_words::Words(w.fault, w.facts), w.english);
        EXPECT_STRNE(picture_import::FaultName(w.fault), "?");
    }
    EXPECT_EQ(seen.size(), size_t(ImportFault::Count)) << "a fault without a row of words";
}

TEST(ImportWords, TheErrorHoldsTheFaultNotWordsAndIsWordedWhenShown) {
    cb::Application::setSystemLanguage(cb::SystemLanguage::Korean);
    std::string korean;
    try {
        picture_import::checkSize(9000, 5000);
        FAIL() << "a 45 MP picture was taken";
    } catch (const ImportError& e) {
        EXPECT_EQ(e.fault, ImportFault::PictureTooManyPixels);
        EXPECT_EQ(e.facts, (std::vector<std::string>{"9000", "5000", "45.0", "40.0"}));
        // The log's text names the fault and its facts, in no person's language.
        EXPECT_STREQ(e.what(), "picture refused: PictureTooManyPixels (9000, 5000, 45.0, 40.0)");
        korean = import_words::Words(e);
        // The person changes the language before the message shows: it shows in the new one.
        cb::Application::setSystemLanguage(cb::SystemLanguage::English);
        EXPECT_EQ(import_words::Words(e), "This picture is too large (9000 x 5000, 45.0 megapixels; at most 40.0).");
    }
    EXPECT_EQ(korean, "그림이 너무 커요 (9000 x 5000, 45.0 메가픽셀; 최대 40.0).");
}

}  // namespace
