#include "scene/PictureDrop.h"

#include "core/G_Def.h"
#include "core/ScreenText.h"
#include "import/Imported_Sketches.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PlayMgr.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "store/G_SaveCtr.h"

namespace scene {

void openSketchNow(TitleCtr& title, Page_Select_Ctr& select, cb::SceneObject& banner, const LoadingScreen& loading,
                   cb::SceneObject* fade, int number) {
    // From the title, the stored colourings and locks are read first, as the start button does.
    if (title.object().activeSelf()) {
        G_SaveCtr::Instance().Load_File();
        title.object().setActive(false);
    }
    // The selection screen is made once, out of sight (no banner, no fade), so that it can be
    // pointed at the sketch's page and slot before it is first shown.
    banner.setActive(false);
    select.object().setActive(true);
    select.object().setActive(false);
    banner.setActive(true);
    if (fade) fade->setActive(false);
    const int index = number - 1;
    select.nPage = index / Page_Select_Ctr::kSlots + 1;
    select.nSelectIndex = index;
    select.nPageBySelIdx = index % Page_Select_Ctr::kSlots;

    loading.root->setActive(true);
    loading.loader->Init_Paper(number);
}

void PictureDropCtr::update() {
    cb::Input& input = cb::Engine::get().input();
    std::vector<std::string> files = input.takeDroppedFiles();
    std::vector<cb::DroppedPicture> pictures = input.takeDroppedPictures();
    if ((files.empty() && pictures.empty()) || !title || !select || !banner || !loading.root) return;
    if (loading.root->activeInHierarchy()) {
        for (auto& f : files) input.dropFile(std::move(f));  // after the load
        for (auto& p : pictures) input.dropPicture(std::move(p));
        return;
    }
    // One picture opens; several dropped together are all imported, the last one opening.
    int number = 0;
    const std::string& folder = G_SaveCtr::Instance().t_FilePath;
    auto attempt = [&](const std::string& what, auto&& import) {
        try {
            number = G_Def::MAX::SKETCH + import();
        } catch (const std::exception& e) {
            cb::Log::error("cannot import " + what + ": " + e.what());
            ScreenText::Show(e.what());
        }
    };
    for (const std::string& path : files) attempt(path, [&] { return Imported_Sketches::ImportFile(folder, path); });
    for (const cb::DroppedPicture& p : pictures)
        attempt(p.name, [&] {
            return Imported_Sketches::ImportPicture(folder, p.name, {p.width, p.height, p.gray});
        });
    if (!number) return;
    if (play.root && play.root->activeSelf()) {
        if (play.playMgr) play.playMgr->SaveSketch();
        play.root->setActive(false);
    }
    openSketchNow(*title, *select, *banner, loading, fade, number);
}

}  // namespace scene
