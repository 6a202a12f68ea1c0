#include "core/ScreenText.h"

#include "core/G_Data.h"
#include "core/Strings.h"
#include "os/Application.h"
#include "core/MsgBalloonCtr.h"
#include "core/G_Def.h"
#include "render/Resources.h"

#include <fstream>
#include <vector>

namespace ScreenText {

bool IsKorean() { return cb::Application::systemLanguage() == cb::SystemLanguage::Korean; }

std::string SketchName(int number) {
    if (number > G_Def::MAX::SKETCH)
        return Strings::Format(TextId::SketchMine, {std::to_string(number - G_Def::MAX::SKETCH)});
    // Read once: a line per sketch, the Korean name, a tab, the English one.
    static const std::vector<std::pair<std::string, std::string>> names = [] {
        std::vector<std::pair<std::string, std::string>> out;
        std::ifstream in(cb::Resources::root() + "/book/names.txt");
        for (std::string line; std::getline(in, line);)
            if (auto tab = line.find('\t'); tab != std::string::npos)
                out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        return out;
    }();
    if (number >= 1 && size_t(number) <= names.size()) {
        const auto& [ko, en] = names[size_t(number - 1)];
        return IsKorean() ? ko : en;
    }
    return Strings::Format(TextId::SketchNumbered, {std::to_string(number)});
}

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
    // The pointer is looked up for each message, so one sent while no balloon is registered is
    // dropped, not queued.
    if (MsgBalloonCtr* balloon = G_Data::Instance().scMsgBalloon) balloon->SetMsg(message);
}

}  // namespace ScreenText
