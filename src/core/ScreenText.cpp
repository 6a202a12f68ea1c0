/*
 * Looks the system language up again on each call, so a text follows the language in force when it
 * is asked for. The fixed texts are string literals, so their pointers stay valid and need no
 * freeing; the saved-to text is built anew for each call.
 */
#include "core/ScreenText.h"

#include "core/G_Data.h"
#include "platform/Application.h"
#include "core/MsgBalloonCtr.h"

namespace ScreenText {

bool IsKorean() { return cb::Application::systemLanguage() == cb::SystemLanguage::Korean; }

const char* Pick(const char* korean, const char* english) { return IsKorean() ? korean : english; }

const char* ExitWarning() {
    return Pick("뒤로가기를 한번 더 누르면 게임이 종료됩니다", "Press the [Back Button] one more time to exit the game");
}

const char* ExportDone() { return Pick("스마트폰 갤러리(앨범)에 저장 완료!", "Saved to smartphone gallery complete."); }

std::string ExportSavedTo(const std::string& folder, const std::string& name) {
    // Each language builds its whole sentence, because the folder comes first in Korean and in the
    // middle in English. The line break puts the file name on a line of its own.
    if (IsKorean()) return folder + " 폴더에 저장했어요:\n" + name;
    return "Saved in the folder " + folder + " as\n" + name;
}

const char* ExportFailed() { return Pick("갤러리에 저장하지 못했어요", "Could not save to the gallery"); }

const char* ExportDownloaded() { return Pick("그림을 내려받았어요", "The picture was downloaded."); }

const char* ExportShared() { return Pick("그림을 공유했어요", "The picture was shared."); }

const char* SaveFailed() { return Pick("저장하지 못했어요. 다음에 다시 저장할게요", "Could not save. It will be saved again next time"); }

const char* AddPictureHow() {
    return Pick("PNG나 JPEG 그림을 창에 끌어다 놓으면 추가돼요.", "Drop a PNG or JPEG picture on the window to add it.");
}

const char* RemoveFailed() { return Pick("그림을 빼지 못했어요", "Could not remove the picture."); }

const char* ImportNotKept() {
    return Pick("내 그림을 간직하지 못했어요: 기기에 저장할 수 없었어요.",
                "Your picture could not be kept: the device did not let it be stored.");
}

void Show(const std::string& message) {
    // The pointer is looked up for each message, so one sent while no balloon is registered is
    // dropped, not queued.
    if (MsgBalloonCtr* balloon = G_Data::Instance().scMsgBalloon) balloon->SetMsg(message);
}

}  // namespace ScreenText
