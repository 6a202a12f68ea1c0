#include "core/Strings.h"

#include "os/Application.h"

namespace {

using T = TextId;

// The words, in TextId order.
constexpr Strings::Entry kTable[] = {
    {T::ExitWarning, "뒤로가기를 한번 더 누르면 게임이 종료됩니다",
     "Press the [Back Button] one more time to exit the game"},
    {T::TitleHeading, "색칠하고 싶은 그림을 골라 보세요", "Pick a picture and colour it in"},
    {T::TitleGreeting, "같이 색칠해요!", "Let's colour!"},
    {T::SelectHeading, "어떤 그림을 색칠할까요?", "Which picture shall we colour?"},
    {T::Unlocked, "열렸어요!", "Unlocked!"},
    {T::ReplayWatch, "다시 보기", "Watch again"},
    {T::ReplaySave, "다시 보기 저장", "Save replay"},
    {T::ReplayNothingKept, "다시 볼 색칠 과정이 남아 있지 않아요.", "No steps of this colouring are kept to watch."},
    {T::ReplaySaving, "다시 보기를 저장하고 있어요… 누르면 멈춰요", "Saving the replay… Tap to stop."},
    {T::ReplayNotSaved, "다시 보기를 저장하지 않았어요.", "The replay was not saved."},
    {T::PrintButton, "인쇄하기", "Print"},
    {T::PrintTitle, "무엇을 인쇄할까요?", "What shall we print?"},
    {T::PrintPage, "색칠할 밑그림", "The page to colour"},
    {T::PrintColouring, "색칠한 그림", "The colouring"},
    {T::PrintPreparing, "인쇄할 쪽을 준비하고 있어요…", "Getting the page ready to print…"},
    {T::PrintFailed, "인쇄하지 못했어요.", "Could not print."},
    {T::PrintNoWindow, "이 브라우저에서 인쇄 창을 열지 못했어요.", "This browser could not open its print window."},
    {T::PrintSent, "{0} 프린터로 보냈어요.", "Sent to the printer {0}."},
    {T::PrintSavedNoPrinter, "연결된 프린터가 없어서 {0} 폴더에 PDF로 저장했어요:\n{1}",
     "No printer is set up: the page is saved in the folder {0} as\n{1}"},
    {T::PrintSavedAfterFail, "인쇄하지 못해서 {0} 폴더에 PDF로 저장했어요:\n{1}",
     "Could not print: the page is saved in the folder {0} as\n{1}"},
    {T::PrintNotSaved, "인쇄하지 못했고, {0} 폴더에 저장하지도 못했어요.",
     "Could not print, and the page could not be saved in the folder {0}."},
    {T::LoadingPicture, "그림을 준비하고 있어요…", "Getting your picture ready…"},
    {T::SpotsNone, "다 칠했어요! 참 잘했어요!", "All coloured in! Well done!"},
    {T::SpotsLeftOne, "남은 곳 {0}군데", "{0} spot left"},
    {T::SpotsLeftMany, "남은 곳 {0}군데", "{0} spots left"},
    {T::NoAdvert, "광고가 로드되지 않았습니다.\r\n잠시 후 다시 시도해 주세요.",
     "There are no advertisements to send.\r\nPlease try again in a few minutes."},
    {T::ExportDone, "스마트폰 갤러리(앨범)에 저장 완료!", "Saved to smartphone gallery complete."},
    {T::ExportSavedTo, "{0} 폴더에 저장했어요:\n{1}", "Saved in the folder {0} as\n{1}"},
    {T::ExportFailed, "갤러리에 저장하지 못했어요", "Could not save to the gallery"},
    {T::ExportDownloaded, "그림을 내려받았어요", "The picture was downloaded."},
    {T::ExportShared, "그림을 공유했어요", "The picture was shared."},
    {T::SaveFailed, "저장하지 못했어요. 다음에 다시 저장할게요", "Could not save. It will be saved again next time"},
    {T::SaveBlockedByFolder, "저장할 수 없어요: {0} 자리에 폴더가 있어요. 폴더를 치우면 다음에 저장돼요",
     "Cannot save: a folder named {0} is in the way. Move it and it saves next time"},
    {T::SaveBlockedByFile, "저장할 수 없어요: {0} 폴더 자리에 파일이 있어요. 파일을 치우면 다음에 저장돼요",
     "Cannot save: {0} is a file, not a folder. Move it and it saves next time"},
    {T::ChooserTitle, "색칠할 그림 고르기", "Choose a picture to colour"},
    {T::AddPictureHow, "PNG나 JPEG 그림을 창에 끌어다 놓으면 추가돼요.",
     "Drop a PNG or JPEG picture on the window to add it."},
    {T::RemoveFailed, "그림을 빼지 못했어요", "Could not remove the picture."},
    {T::ImportRunning, "내 그림을 색칠할 그림으로 만들고 있어요…", "Making your picture into a sketch…"},
    {T::ImportNotKept, "내 그림을 간직하지 못했어요: 기기에 저장할 수 없었어요.",
     "Your picture could not be kept: the device did not let it be stored."},
    {T::ImportFailed, "이 그림을 색칠할 그림으로 만들지 못했어요. 아무것도 저장하지 않았어요.",
     "This picture could not be made into a sketch; nothing was kept."},
    {T::ImportFull, "내 그림이 벌써 {0}장이에요. 하나를 먼저 지워 주세요.",
     "There are already {0} pictures of your own; remove one first."},
    {T::PictureEmpty, "빈 그림이에요.", "This picture is empty."},
    {T::PictureSideTooLarge, "그림이 너무 커요 ({0} x {1}; 한 변은 최대 {2} 픽셀).",
     "This picture is too large ({0} x {1}; at most {2} pixels a side)."},
    {T::PictureTooManyPixels, "그림이 너무 커요 ({0} x {1}, {2} 메가픽셀; 최대 {3}).",
     "This picture is too large ({0} x {1}, {2} megapixels; at most {3})."},
    {T::PictureTooLargeForMemory, "이 그림은 여기서 열기에 너무 커요{0}: 메모리가 모자라요.",
     "This picture is too large to open here{0}: there is not enough memory for it."},
    {T::FileTooLarge, "이 파일은 256 MB보다 커요. 색칠할 그림이 아니에요.",
     "This file is larger than 256 MB; it is not a picture to colour."},
    {T::NotAPicture, "그림 파일(PNG 또는 JPEG)이 아니에요.", "This file is not a picture (PNG or JPEG)."},
    {T::PictureUnreadable, "이 그림을 읽을 수 없어요.", "This picture could not be read."},
    {T::NoPictureFile, "{0} 에 그림 파일이 없어요.", "There is no picture file at {0}."},
    {T::FileUnreadable, "{0} 파일을 읽을 수 없어요 ({1}).", "The file {0} cannot be read ({1})."},
    {T::JpegCutShort, "JPEG 파일이 중간에 잘렸어요.", "This JPEG file is cut short."},
    {T::JpegDamaged, "JPEG 파일이 망가졌어요 ({0}).", "This JPEG file is damaged ({0})."},
    {T::JpegUnsupported, "여기서는 JPEG 그림을 열 수 없어요. PNG 그림을 써 주세요.",
     "JPEG pictures cannot be opened here; use a PNG."},
    {T::PngCutShort, "PNG 파일이 중간에 잘렸어요.", "This PNG file is damaged (it is cut short)."},
    {T::PngDamaged, "PNG 파일이 망가졌어요 ({0}).", "This PNG file is damaged ({0})."},
    {T::PngDataShort, "그림 데이터가 모자라요", "its image data ends early"},
    {T::PngDataCorrupt, "그림 데이터가 망가졌어요", "its image data is corrupt"},
    {T::NoLines, "이 그림에서 선을 찾지 못했어요. 진한 선이 있는 그림이나 색칠 공부 종이를 써 주세요.",
     "No lines were found in this picture. Use a drawing or a colouring page with dark lines."},
    {T::NothingEnclosed, "이 그림의 선은 색칠할 곳을 둘러싸지 않아요.",
     "No lines were found in this picture that close any area to colour."},
    {T::SayStart, "시작", "Start"},
    {T::SayLockedWatchAVideoToUnlock, "잠겼어요: 동영상을 보고 열기", "Locked: watch a video to unlock"},
    {T::SayAddAPicture, "내 그림 추가하기", "Add a picture"},
    {T::SayPreviousPage, "이전 쪽", "Previous page"},
    {T::SayNextPage, "다음 쪽", "Next page"},
    {T::SayBackToThePictures, "그림 고르기로 돌아가기", "Back to the pictures"},
    {T::SayColourItIn, "색칠하기", "Colour it in"},
    {T::SayClearTheColouring, "색칠 지우기", "Clear the colouring"},
    {T::SayInfoBook, "그림 이야기책", "Info book"},
    {T::SayRemoveThisPicture, "이 그림 빼기", "Remove this picture"},
    {T::SaySaveThePicture, "그림 저장하기", "Save the picture"},
    {T::SayStopWatching, "그만 보기", "Stop watching"},
    {T::SayClose, "닫기", "Close"},
    {T::SayYesClearIt, "네, 지워요", "Yes, clear it"},
    {T::SayNo, "아니요", "No"},
    {T::SayYesRemoveIt, "네, 빼요", "Yes, remove it"},
    {T::SayBack, "돌아가기", "Back"},
    {T::SayUndo, "되돌리기", "Undo"},
    {T::SayRedo, "다시 하기", "Redo"},
    {T::SayTools, "도구", "Tools"},
    {T::SayColours, "색깔", "Colours"},
    {T::SayZoom, "확대", "Zoom"},
    {T::SayFindTheWhiteSpots, "남은 곳 찾기", "Find the white spots"},
    {T::SayClearThePicture, "모두 지우기", "Clear the picture"},
    {T::SayCrayon, "크레파스", "Crayon"},
    {T::SayMarker, "마커", "Marker"},
    {T::SayBlendingBrush, "섞는 붓", "Blending brush"},
    {T::SayEraser, "지우개", "Eraser"},
    {T::SayPaintBucket, "페인트 통", "Paint bucket"},
    {T::SayPattern, "무늬", "Pattern"},
    {T::SayZoomOut, "작게", "Zoom out"},
    {T::SayWholePicture, "원래 크기", "Whole picture"},
    {T::SayZoomIn, "크게", "Zoom in"},
    {T::SayColorbook, "컬러북", "Colorbook"},
    {T::SayChooseAPicture, "그림을 골라요", "Choose a picture"},
    {T::SayLoading, "불러오는 중", "Loading"},
    {T::SayColouring, "색칠하기", "Colouring"},
    {T::AskClearTheWholePicture, "그림을 모두 지울까요?", "Clear the whole picture?"},
    {T::AskClearTheColouring, "색칠을 지울까요?", "Clear the colouring?"},
    {T::AskRemoveThisPicture, "이 그림을 뺄까요?", "Remove this picture?"},
    {T::AskWhatShallWePrint, "무엇을 인쇄할까요?", "What shall we print?"},
    {T::SayBlack, "검정", "black"},
    {T::SayWhite, "흰색", "white"},
    {T::SayDarkGrey, "진한 회색", "dark grey"},
    {T::SayGrey, "회색", "grey"},
    {T::SayRed, "빨강", "red"},
    {T::SayBrown, "갈색", "brown"},
    {T::SayOrange, "주황", "orange"},
    {T::SayYellow, "노랑", "yellow"},
    {T::SayYellowGreen, "연두", "yellow green"},
    {T::SayGreen, "초록", "green"},
    {T::SayTurquoise, "청록", "turquoise"},
    {T::SayBlue, "파랑", "blue"},
    {T::SayPurple, "보라", "purple"},
    {T::SayPink, "분홍", "pink"},
    {T::SayLightColour, "연한 {0}", "light {0}"},
    {T::SayDarkColour, "진한 {0}", "dark {0}"},
    {T::SayColourChip, "{0}, 색 {1}/{2}", "{0}, colour {1}/{2}"},
    {T::SayPatternChip, "무늬 {0}/{1}", "Pattern {0}/{1}"},
    {T::SayCardFinished, "{0}, 다 칠했어요", "{0}, all coloured in"},
    {T::SayCardLocked, "{0}, 잠겼어요: 동영상을 보고 열기", "{0}, locked: watch a video to unlock"},
    {T::SketchMine, "내 그림 {0}", "My picture {0}"},
    {T::SketchNumbered, "그림 {0}", "Picture {0}"},
};
static_assert(std::size(kTable) == size_t(TextId::Count), "every TextId has its entry");

constexpr bool inOrder() {
    for (size_t i = 0; i < std::size(kTable); ++i)
        if (kTable[i].id != TextId(i)) return false;
    return true;
}
static_assert(inOrder(), "the table is in TextId order");

bool korean() { return cb::Application::systemLanguage() == cb::SystemLanguage::Korean; }

}  // namespace

namespace Strings {

std::span<const Entry> Table() { return kTable; }

const char* Get(TextId id, bool inKorean) {
    const Entry& e = kTable[size_t(id)];
    return inKorean ? e.korean : e.english;
}

const char* Get(TextId id) { return Get(id, korean()); }

std::string Format(const char* text, const std::vector<std::string>& parts) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '{' && p[1] >= '0' && p[1] <= '9' && p[2] == '}' && size_t(p[1] - '0') < parts.size()) {
            out += parts[size_t(p[1] - '0')];
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string Format(TextId id, const std::vector<std::string>& parts) { return Format(Get(id), parts); }

std::string Format(TextId id, std::initializer_list<std::string> parts) {
    return Format(Get(id), std::vector<std::string>(parts));
}

}  // namespace Strings
