#include "screens/DetailPrintCtr.h"

#include <filesystem>

#include "core/G_Data.h"
#include "core/ScreenText.h"
#include "core/Strings.h"
#include "os/DateTime.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "services/PrintOutlet.h"
#include "os/UserFolders.h"
#include "engine/Wiring.h"
#include "screens/GalleryExport.h"
#include "screens/Page_Select_Ctr.h"
#include "sound/SoundMgr.h"

namespace {

std::string shownFolder(const std::string& folder) {
    const std::filesystem::path p = std::filesystem::absolute(folder).lexically_normal();
    std::string s = p.string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return cb::displayPath(s, cb::homeFolder(cb::processEnvironment()));
}

void click() {
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
}

void check(const DetailPrintCtr& p) {
    cb::requireWired("DetailPrintCtr", {{"scSelect", p.scSelect},
                                        {"goPrintBox", p.goPrintBox},
                                        {"ImgPagePreview", p.ImgPagePreview},
                                        {"ImgColouringPaper", p.ImgColouringPaper},
                                        {"ImgColouringLine", p.ImgColouringLine}});
}

}  // namespace

void DetailPrintCtr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void DetailPrintCtr::onCreate() { check(*this); }

void DetailPrintCtr::OnClick_Print() {
    click();
    if (!scSelect->txDetail) return;
    // The previews show the detail view's own pictures.
    cb::SpritePtr line = scSelect->ImgSelect_Line->sprite();
    cb::SpritePtr paper = scSelect->ImgSelect_Sketch->sprite();
    ImgPagePreview->setSprite(line);
    ImgColouringPaper->setSprite(paper);
    ImgColouringLine->setSprite(line);
    goPrintBox->setActive(true);
}

void DetailPrintCtr::CloseBox() {
    goPrintBox->setActive(false);
    for (cb::Image* img : {ImgPagePreview, ImgColouringPaper, ImgColouringLine}) img->setSprite(nullptr);
}

void DetailPrintCtr::OnClick_Cancel() {
    click();
    CloseBox();
}

bool DetailPrintCtr::Busy() const {
#ifdef CB_HAVE_CAIRO
    return job != nullptr;
#else
    return false;
#endif
}

void DetailPrintCtr::OnClick_Choose(PrintKind kind) {
    click();
    const cb::Sprite* line = scSelect->ImgSelect_Line->sprite().get();
    const cb::Texture* colouring = scSelect->txDetail.get();
    CloseBox();
    const int number = scSelect->nSelectIndex + 1;
    if (!line || !line->texture || !colouring) {
        cb::Log::error("printing sketch " + std::to_string(number) + " failed: no picture in the detail view");
        return ScreenText::Show(Strings::Get(TextId::PrintFailed));
    }
    cb::TexturePtr picture = PrintSheet::Compose(kind, *colouring, *line->texture);
    const std::string name = PrintSheet::FileName(kind, cb::DateTime::now());

    // A browser prints through its own dialog, from the composed PNG.
    if (cb::PrintOutlet* outlet = cb::PrintOutlet::instance()) {
        outlet->print(picture->encodePng(), name.substr(0, name.size() - 4),
                      [number](bool opened, const std::string& why) {
                          if (opened) return;
                          cb::Log::error("printing sketch " + std::to_string(number) + " failed: " + why);
                          ScreenText::Show(Strings::Get(TextId::PrintNoWindow));
                      });
        return;
    }
#ifdef CB_HAVE_CAIRO
    if (job) return;  // one at a time; the button waits with it
    ScreenText::Show(Strings::Get(TextId::PrintPreparing));
    job = std::make_unique<PrintJob>(std::move(picture), PrintSheet::CurrentPaper(), name);
#else
    ScreenText::Show(Strings::Get(TextId::PrintFailed));
#endif
}

void DetailPrintCtr::report(const PrintOutcome& o) {
    using Kind = PrintOutcome::Kind;
    std::string folder;
    try {
        folder = shownFolder(GalleryExport::FolderPath());
    } catch (const std::exception&) {
    }
    switch (o.eKind) {
        case Kind::Printed: ScreenText::Show(Strings::Format(TextId::PrintSent, {o.printer})); return;
        case Kind::Saved: {
            const std::filesystem::path written = std::filesystem::absolute(o.path).lexically_normal();
            const std::string where =
                cb::displayPath(written.parent_path().string(), cb::homeFolder(cb::processEnvironment()));
            const std::string file = written.filename().string();
            ScreenText::Show(Strings::Format(
                o.printerFailed ? TextId::PrintSavedAfterFail : TextId::PrintSavedNoPrinter, {where, file}));
            return;
        }
        case Kind::Failed:
            cb::Log::error("printing failed: " + o.why);
            ScreenText::Show(Strings::Format(TextId::PrintNotSaved, {folder}));
            return;
    }
}

void DetailPrintCtr::update() {
#ifdef CB_HAVE_CAIRO
    if (!job) return;
    // A few frames a second while the worker runs, to see it end.
    cb::Engine::get().requestFrame(cb::Engine::kGentleMinRate);
    if (auto outcome = job->Take()) {
        job.reset();
        report(*outcome);
    }
#endif
}

void DetailPrintCtr::onDisable() {
    CloseBox();
#ifdef CB_HAVE_CAIRO
    // Leaving the view while a page is on its way: it is seen through, so its message is not lost.
    if (job) {
        report(job->Wait());
        job.reset();
    }
#endif
}
