#pragma once
// The screens' messages (their words are core/Strings.h's table, in the device's language), and
// the one way the screens report something: a message in the shared balloon.
#include <string>

namespace ScreenText {

// True when the device's system language is Korean.
bool IsKorean();

const char* ExitWarning();  // the title's back-key warning
const char* ExportDone();   // the gallery export's confirmation (on Android, into the gallery)
// The export's confirmation where there is no gallery: the folder and the file name it wrote.
std::string ExportSavedTo(const std::string& folder, const std::string& name);
const char* ExportFailed();      // a gallery export that could not be written
const char* ExportDownloaded();  // a browser's export, offered as a download
const char* ExportShared();      // a browser's export, handed to the share sheet
const char* SaveFailed();        // a colouring, a clear or an unlock that could not be stored yet
                                 // (store/StoreError.h: SaveFailedText picks the words for a failure)
const char* AddPictureHow();     // the "add a picture" card where no chooser can be opened
const char* RemoveFailed();      // a picture of one's own that could not be removed
const char* ImportNotKept();     // an import whose files the store could not write (nothing is kept)

// A sketch's name (number 1..12: the book's, from the assets' book/names.txt; 13 and on: one's own
// picture, "My picture N"), for a screen reader.
std::string SketchName(int number);

// Shows a message in G_Data.scMsgBalloon when one is registered.
void Show(const std::string& message);

}  // namespace ScreenText
