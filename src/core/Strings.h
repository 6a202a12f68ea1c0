#pragma once
// Every text the app shows, one entry per text with its Korean and English words, looked up in
// the device's language (Korean on a Korean device, English otherwise). A text with parts that
// vary marks them {0}, {1}, ... in both languages; Format fills them in.
//
// Code that fails for a reason the person must read (an import's refusal, a save in the way)
// carries the reason's TextId and its parts; the screen that tells the person words it here.
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

enum class TextId {
    // the title, the selection screen, the loading screen, the play screen
    ExitWarning,
    TitleHeading,
    TitleGreeting,
    SelectHeading,
    Unlocked,
    ReplayWatch,
    ReplaySave,
    ReplayNothingKept,
    ReplaySaving,
    ReplayNotSaved,
    // printing
    PrintButton,
    PrintTitle,
    PrintPage,
    PrintColouring,
    PrintPreparing,
    PrintFailed,
    PrintNoWindow,
    PrintSent,            // {0} the printer's name
    PrintSavedNoPrinter,  // {0} the folder, {1} the file's name
    PrintSavedAfterFail,  // {0} the folder, {1} the file's name
    PrintNotSaved,        // {0} the folder
    LoadingPicture,
    SpotsNone,
    SpotsLeftOne,   // {0} the count (1)
    SpotsLeftMany,  // {0} the count
    NoAdvert,
    // the export
    ExportDone,
    ExportSavedTo,  // {0} the folder, {1} the file's name
    ExportFailed,
    ExportDownloaded,
    ExportShared,
    // the store
    SaveFailed,
    SaveBlockedByFolder,  // {0} the file's name
    SaveBlockedByFile,    // {0} the folder's name
    // pictures of one's own
    ChooserTitle,
    AddPictureHow,
    RemoveFailed,
    ImportRunning,
    ImportNotKept,
    ImportFailed,
    ImportFull,  // {0} how many there can be
    PictureEmpty,
    PictureSideTooLarge,       // {0} x {1} the size, {2} the largest side
    PictureTooManyPixels,      // {0} x {1} the size, {2} its megapixels, {3} the most
    PictureTooLargeForMemory,  // {0} " (W x H)"
    FileTooLarge,
    NotAPicture,
    PictureUnreadable,
    NoPictureFile,   // {0} the path
    FileUnreadable,  // {0} the path, {1} why
    JpegCutShort,
    JpegDamaged,  // {0} the decoder's words
    JpegUnsupported,
    PngCutShort,
    PngDamaged,  // {0} what is wrong (PngDataShort, PngDataCorrupt or the decoder's words)
    PngDataShort,
    PngDataCorrupt,
    NoLines,
    NothingEnclosed,
    // what a screen reader says: the buttons, the screens and popups, the palette's chips, the cards
    SayStart,
    SayLockedWatchAVideoToUnlock,
    SayAddAPicture,
    SayPreviousPage,
    SayNextPage,
    SayBackToThePictures,
    SayColourItIn,
    SayClearTheColouring,
    SayInfoBook,
    SayRemoveThisPicture,
    SaySaveThePicture,
    SayStopWatching,
    SayClose,
    SayYesClearIt,
    SayNo,
    SayYesRemoveIt,
    SayBack,
    SayUndo,
    SayRedo,
    SayTools,
    SayColours,
    SayZoom,
    SayFindTheWhiteSpots,
    SayClearThePicture,
    SayCrayon,
    SayMarker,
    SayBlendingBrush,
    SayEraser,
    SayPaintBucket,
    SayPattern,
    SayZoomOut,
    SayWholePicture,
    SayZoomIn,
    SayColorbook,
    SayChooseAPicture,
    SayLoading,
    SayColouring,
    AskClearTheWholePicture,
    AskClearTheColouring,
    AskRemoveThisPicture,
    AskWhatShallWePrint,
    SayBlack,
    SayWhite,
    SayDarkGrey,
    SayGrey,
    SayRed,
    SayBrown,
    SayOrange,
    SayYellow,
    SayYellowGreen,
    SayGreen,
    SayTurquoise,
    SayBlue,
    SayPurple,
    SayPink,
    SayLightColour,
    SayDarkColour,
    SayColourChip,
    SayPatternChip,
    SayCardFinished,
    SayCardLocked,
    SketchMine,
    SketchNumbered,
    Count
};

namespace Strings {

struct Entry {
    TextId id;
    const char* korean;
    const char* english;
};

// Every entry, in TextId order (tests check that each has both languages).
std::span<const Entry> Table();
// The text in the device's language.
const char* Get(TextId id);
const char* Get(TextId id, bool korean);
// The text with {0}, {1}, ... replaced by `parts` (a mark without a part is left as it is).
std::string Format(TextId id, std::initializer_list<std::string> parts);
std::string Format(TextId id, const std::vector<std::string>& parts);
std::string Format(const char* text, const std::vector<std::string>& parts);

}  // namespace Strings
