#include "core/ScreenText.h"

#include "core/G_Data.h"
#include "core/Strings.h"
#include "platform/Application.h"
#include "core/MsgBalloonCtr.h"

namespace ScreenText {

bool IsKorean() { return cb::Application::systemLanguage() == cb::SystemLanguage::Korean; }


const char* ExitWarning() { return Strings::Get(TextId::ExitWarning); }
const char* ExportDone() { return Strings::Get(TextId::ExportDone); }
std::string ExportSavedTo(const std::string& folder, const std::string& name) {
    return Strings::Format(TextId::ExportSavedTo, {folder, name});
}
const char* ExportFailed() { return Strings::Get(TextId::ExportFailed); }
const char* ExportDownloaded() { return Strings::Get(TextId::ExportDownloaded); }
const char* ExportShared() { return Strings::Get(TextId::ExportShared); }
const char* SaveFailed() { return Strings::Get(TextId::SaveFailed); }
const char* AddPictureHow() { return Strings::Get(TextId::AddPictureHow); }
const char* RemoveFailed() { return Strings::Get(TextId::RemoveFailed); }
const char* ImportNotKept() { return Strings::Get(TextId::ImportNotKept); }

void Show(const std::string& message) {
    if (MsgBalloonCtr* balloon = G_Data::Instance().scMsgBalloon) balloon->SetMsg(message);
}

}  // namespace ScreenText
