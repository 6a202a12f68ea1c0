#include "core/Strings.h"
#include "scene/PictureDrop.h"

#include <chrono>
#include <utility>

#include "core/G_Def.h"
#include "core/ScreenText.h"
#include "import/ImportJob.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PlayMgr.h"
#include "ui/Image.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "engine/SceneObject.h"
#include "scene/SceneKit.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "store/G_SaveCtr.h"
#include "screens/ImportWords.h"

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
    // Home from the play screen then shows the sketch's detail view on its page (one's own
    // picture by its place in the list, as numbers are taken again after a removal).
    select.PointAt(number);

    loading.root->setActive(true);
    loading.loader->Init_Paper(number);
}

ImportProgress buildImportProgress(cb::SceneObject& canvas) {
    cb::Image& dim = makeImage(canvas, "ImportProgress", "", {0, 0}, {1920, 1080}, {0, 0, 0, 0.45f});
    // The balloon's picture is slightly see-through; two of it make a panel the screen below does
    // not show through.
    makeImage(dim.object(), "ImportProgressBacking", "ui/balloon", {0, 0}, {1100, 330}).setRaycastTarget(false);
    cb::Image& panel = makeImage(dim.object(), "ImportProgressPanel", "ui/balloon", {0, 0}, {1100, 330});
    panel.setRaycastTarget(false);
    cb::Text& text = makeText(panel.object(), "ImportProgressText", Strings::Get(TextId::ImportRunning), {0, 60},
                              {1000, 90}, 48, cb::Color::white());
    text.setFont("fonts/NanumGothicBold");
    makeImage(panel.object(), "ImportProgressFrame", "ui/progress_bg", {0, -60}, {900, 70}).setRaycastTarget(false);
    cb::Image& fill = makeImage(panel.object(), "ImportProgressFill", "ui/progress_fill", {0, -60}, {880, 50});
    fill.setRaycastTarget(false);
    fill.setType(cb::Image::Type::Filled);
    fill.setFillMethod(cb::Image::FillMethod::Horizontal);
    fill.setFillAmount(0);
    dim.object().setActive(false);
    return {&dim.object(), &fill};
}

PictureDropCtr::PictureDropCtr() = default;
PictureDropCtr::~PictureDropCtr() = default;

void PictureDropCtr::StartNext() {
    const std::string& folder = G_SaveCtr::Instance().t_FilePath;
    Source next = std::move(listPending.front());
    listPending.pop_front();
    if (auto* path = std::get_if<std::string>(&next)) {
        scJob = ImportJob::FromFile(folder, *path);
    } else {
        cb::DroppedPicture& p = std::get<cb::DroppedPicture>(next);
        scJob = ImportJob::FromPicture(folder, p.name, {p.width, p.height, std::move(p.gray)});
    }
    cb::Engine::get().input().setHeld(true);
    if (progress.root) progress.root->setActive(true);
    if (progress.fill) progress.fill->setFillAmount(scJob->Progress());
}

void PictureDropCtr::Finish() {
    cb::Engine::get().input().setHeld(false);
    if (progress.root) progress.root->setActive(false);
}

void PictureDropCtr::onDisable() {
    // The app going down mid-import stores nothing and gives the input back.
    if (scJob) {
        scJob.reset();
        Finish();
    }
}

void PictureDropCtr::update() {
    cb::Engine& engine = cb::Engine::get();
    cb::Input& input = engine.input();
    for (std::string& f : input.takeDroppedFiles()) listPending.emplace_back(std::move(f));
    for (cb::DroppedPicture& p : input.takeDroppedPictures()) listPending.emplace_back(std::move(p));
    if (!title || !select || !banner || !loading.root) return;

    if (!scJob) {
        // A new import begins in the frame after the last load, so the bar is drawn before any work;
        // nor does it begin under a fade, whose end opens the screen the person asked for (a drop
        // during the fade to play opens the picture after that sketch has loaded).
        if (listPending.empty() || loading.root->activeInHierarchy() || (fade && fade->activeSelf())) return;
        StartNext();
        engine.requestFrame();
        return;
    }

    // Steps until the frame's share has gone, so the import takes about as long as its work
    // (a 12 MP photo ~0.1 s natively) and not a frame per step, while the bar keeps moving.
    const auto start = std::chrono::steady_clock::now();
    while (scJob->Step() &&
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() <
               kFrameBudgetMs) {
    }
    if (progress.fill) progress.fill->setFillAmount(scJob->Progress());
    engine.requestFrame();
    if (!scJob->Finished()) return;
    if (scJob->Refused()) {
        cb::Log::error("cannot import " + scJob->Source() + ": " + picture_import::FaultName(scJob->Refusal()));
        ScreenText::Show(import_words::Words(*scJob));
    } else {
        nOpen = G_Def::MAX::SKETCH + scJob->Number();
    }
    scJob.reset();
    if (!listPending.empty()) {
        StartNext();
        return;
    }
    Finish();
    const int number = std::exchange(nOpen, 0);
    if (!number) return;
    if (play.root && play.root->activeSelf()) {
        if (play.playMgr) play.playMgr->SaveSketch();
        play.root->setActive(false);
    }
    openSketchNow(*title, *select, *banner, loading, fade, number);
}

}  // namespace scene
