#include "core/Strings.h"
#include "screens/DetailReplayCtr.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/G_Data.h"
#include "core/ScreenText.h"
#include "os/DateTime.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "engine/Wiring.h"
#include "screens/GalleryExport.h"
#include "screens/ReplayMovie.h"
#include "screens/Page_Select_Ctr.h"
#include "sound/SoundMgr.h"
#include "store/HistoryCtr.h"

namespace {
void sayNoSteps() { ScreenText::Show(Strings::Get(TextId::ReplayNothingKept)); }

void check(const DetailReplayCtr& r) {
    cb::requireWired("DetailReplayCtr", {{"scSelect", r.scSelect},
                                         {"goStopVeil", r.goStopVeil},
                                         {"goReplayButton", r.goReplayButton},
                                         {"goSaveReplayButton", r.goSaveReplayButton},
                                         {"goSaveProgress", r.goSaveProgress},
                                         {"imgSaveProgressFill", r.imgSaveProgressFill}});
}

}  // namespace

DetailReplayCtr::DetailReplayCtr() = default;
DetailReplayCtr::~DetailReplayCtr() = default;

void DetailReplayCtr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void DetailReplayCtr::onCreate() { check(*this); }

const SketchHistory* DetailReplayCtr::stepsToPlay() {
    if (!scSelect->txDetail) return nullptr;
    // The store's reader: the history as checked against the stored colouring.
    const SketchHistory& history = HistoryCtr::Instance().Open(scSelect->nSelectIndex);
    if (history.nApplied == 0) {
        sayNoSteps();
        return nullptr;
    }
    return &history;
}

void DetailReplayCtr::OnClick_Replay() {
    if (replay) return;
    const SketchHistory* history = stepsToPlay();
    if (!history) return;
    const cb::Texture& paper = *scSelect->txDetail;
    std::vector<cb::Rgba8> stored(paper.data(), paper.data() + size_t(paper.width()) * size_t(paper.height()));
    replay = std::make_unique<SketchReplay>(std::move(stored), paper.width(), paper.height(), *history);
    if (replay->Prepare() && replay->StepCount() == 0) {
        replay.reset();
        sayNoSteps();
        return;
    }
    fElapsed = 0;
    goReplayButton->setActive(false);
    goSaveReplayButton->setActive(false);
    goStopVeil->setActive(true);
    // Music, and no click: the replay is something to watch.
    if (SoundMgr* sound = G_Data::Instance().scSoundMgr) {
        bMusicWasOff = sound->eBGM_Now == SoundMgr::BGM_LIST::MAX;
        if (bMusicWasOff) sound->SetBGM(SoundMgr::BGM_LIST::MAIN, true);
    }
    // The oldest picture shows once the history is walked back (at once for most histories).
    if (replay->Prepared()) show({0, 0, replay->Width(), replay->Height()});
}

void DetailReplayCtr::OnClick_SaveReplay() {
    if (replay || saving) return;
    const SketchHistory* history = stepsToPlay();
    if (!history) return;
    const cb::Sprite* line = scSelect->ImgSelect_Line->sprite().get();
    nSavingNumber = scSelect->nSelectIndex + 1;
    if (!line || !line->texture) {
        cb::Log::error("saving the replay of sketch " + std::to_string(nSavingNumber) +
                       " failed: no line art in the detail view");
        ScreenText::Show(ScreenText::ExportFailed());
        return;
    }
    saving = std::make_unique<ReplayMovieJob>(*scSelect->txDetail, *line->texture, *history);
    goReplayButton->setActive(false);
    goSaveReplayButton->setActive(false);
    imgSaveProgressFill->setFillAmount(0);
    goSaveProgress->setActive(true);
    cb::Engine::get().requestFrame();
}

void DetailReplayCtr::OnClick_CancelSave() {
    if (!saving) return;
    cb::Log::info("saving the replay of sketch " + std::to_string(nSavingNumber) + " was stopped");
    endSaving();
    ScreenText::Show(Strings::Get(TextId::ReplayNotSaved));
}

void DetailReplayCtr::endSaving() {
    saving.reset();
    goSaveProgress->setActive(false);
    goReplayButton->setActive(true);
    goSaveReplayButton->setActive(true);
}

void DetailReplayCtr::saveSteps() {
    cb::Engine::get().requestFrame();
    // Steps until the frame's share has gone (a frame of the movie is a few ms at most), so the
    // bar keeps moving and a tap is taken at the next frame.
    const auto start = std::chrono::steady_clock::now();
    bool more = true;
    try {
        while ((more = saving->Step()) &&
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() <
                   fSaveFrameBudgetMs) {
        }
    } catch (const std::exception& e) {
        cb::Log::error("saving the replay of sketch " + std::to_string(nSavingNumber) + " failed: " + e.what());
        endSaving();
        ScreenText::Show(ScreenText::ExportFailed());
        return;
    }
    imgSaveProgressFill->setFillAmount(saving->Progress());
    if (more) return;
    // Made: written at once, to a temporary name first, as the picture's export is.
    const std::vector<uint8_t> file = saving->Take();
    endSaving();
    std::string path;
    try {
        path = GalleryExport::Write(file, GalleryExport::ReplayFileName(cb::DateTime::now()));
    } catch (const std::exception& e) {
        cb::Log::error("saving the replay of sketch " + std::to_string(nSavingNumber) + " failed: " + e.what());
        ScreenText::Show(ScreenText::ExportFailed());
        return;
    }
    scSelect->ReportExport(path);
}

void DetailReplayCtr::OnClick_Stop() {
    if (replay) finish();
}

void DetailReplayCtr::show(cb::IntRect r) {
    if (r.empty() || !scSelect->txDetail) return;
    cb::Texture& paper = *scSelect->txDetail;
    if (paper.width() != replay->Width() || paper.height() != replay->Height()) return;
    const cb::Rgba8* src = replay->Shown();
    for (int y = r.y; y < r.y + r.h; ++y) {
        const size_t at = size_t(y) * size_t(paper.width()) + size_t(r.x);
        std::memcpy(paper.data() + at, src + at, size_t(r.w) * sizeof(cb::Rgba8));
    }
    paper.upload(r);
}

void DetailReplayCtr::update() {
    if (saving) saveSteps();
    if (!replay) return;
    cb::Engine& engine = cb::Engine::get();
    engine.requestFrame();
    if (!replay->Prepared()) {
        if (replay->Prepare()) show({0, 0, replay->Width(), replay->Height()});
        return;
    }
    // The steps to come are made ready a frame's share at a time; when the next one is not ready
    // yet (a run of whole-paper steps), the replay waits for it rather than make it in one frame.
    replay->PrepareAhead();
    const double next = fElapsed + double(engine.time().deltaTime());
    if (replay->Ready((next - kHoldStart) / kPlay)) fElapsed = next;
    show(replay->SeekTo((fElapsed - kHoldStart) / kPlay));
    if (fElapsed >= kHoldStart + kPlay + kHoldEnd) finish();
}

void DetailReplayCtr::finish() {
    // The view ends on the stored colouring, also when stopped part-way.
    if (scSelect->txDetail) {
        cb::Texture& paper = *scSelect->txDetail;
        const auto& stored = replay->Final();
        if (stored.size() == size_t(paper.width()) * size_t(paper.height())) {
            std::copy(stored.begin(), stored.end(), paper.data());
            paper.upload();
        }
    }
    replay.reset();
    goStopVeil->setActive(false);
    goReplayButton->setActive(true);
    goSaveReplayButton->setActive(true);
    if (SoundMgr* sound = G_Data::Instance().scSoundMgr)
        if (bMusicWasOff) sound->PauseBGM();
}

void DetailReplayCtr::onDisable() {
    if (replay) finish();
    if (saving) endSaving();  // leaving the view drops the saving: nothing is written
}
