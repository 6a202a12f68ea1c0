#include "paper/PlayMgr.h"

#include <algorithm>

#include "core/G_Data.h"
#include "core/G_Def.h"
#include "paper/PaperFiles.h"
#include "engine/Engine.h"
#include "engine/Wiring.h"
#include "os/Log.h"
#include "render/Resources.h"
#include "sound/SoundMgr.h"

#include "ads/G_Interstitial_Pg.h"
#include "core/ScreenText.h"
#include "library/SketchLibrary.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"

namespace {
constexpr int kW = G_Def::SIZE::PAPER_WIDTH;
constexpr int kH = G_Def::SIZE::PAPER_HEIGHT;

}  // namespace

namespace {

void check(const PlayMgr& p) {
    cb::requireWired("PlayMgr", {{"goSelectMenu", p.goSelectMenu},
                                 {"scPaletteBox", p.scPaletteBox},
                                 {"scPopups", p.scPopups},
                                 {"riPaper", p.riPaper},
                                 {"riLine", p.riLine}});
    // Home reopens the detail view through the selection screen's PlayReturn.
    if (!p.goSelectMenu->getComponent<PlayReturn>())
        throw cb::WiringError("PlayMgr was handed a goSelectMenu without its PlayReturn");
}

}  // namespace

void PlayMgr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void PlayMgr::onCreate() {
    check(*this);
    txPaper = std::make_shared<cb::Texture>(kW, kH);
    txPaper->setName("paper");
    txPaper->fill32(clrClearPaper);
    txPaper->upload();
    txStepBase = std::make_shared<cb::Texture>(kW, kH);
    txStepBase->fill32(clrClearPaper);
    bReDrawCtr.assign(size_t(kW) * size_t(kH), 0);
    nReDrawCtrCount = 0;
    riPaper->transform().setLocalScale({1, 1, 1});
    riLine->transform().setLocalScale({1, 1, 1});
    // Every other write of the store's files waits for the writer's jobs in flight.
    G_SaveCtr::SetWriteBarrier([] { ApplySaves(true); });
}

void PlayMgr::onEnable() { m_bZoomMode = false; }

// Every way off the play screen stores the colouring here, except home, which stored it first.
void PlayMgr::onDisable() {
    if (storedByHome_) {
        storedByHome_ = false;
        return;
    }
    if (txPaper && nPaper > 0) SaveSketch();
}

// A phone may end a paused app without a further call, so the colouring is stored on the way
// into the background as well.
void PlayMgr::onApplicationPause(bool paused) {
    if (paused && txPaper && nPaper > 0) SaveSketch();
}

void PlayMgr::update() {
    // Back (Escape, the phone's back key) closes an open popup first, and is the home button
    // when none is open.
    if (cb::Engine::exists() && cb::Engine::get().input().getKeyDown(cb::Key::Back)) {
        if (!scPopups->CloseOpenPopup()) OnClick_Home();
        return;
    }
    CheckTouch();
    CheckUndoInput();
    Autosave();
}

void PlayMgr::Init_Paper(int _nPaper, std::shared_ptr<Part_List> _listPart) {
    // A save handed over by home may still be on its way: its colouring and history are what
    // this opening continues from.
    G_SaveCtr::WaitForWriter();
    nPaper = _nPaper;
    listPaperPart = _listPart ? std::move(_listPart) : std::make_shared<Part_List>();
    // A region of the sketch before must not take the first press on a line of this one.
    cPickPart.reset();
    changed_ = {};

    // The stored colouring, when there is one that decodes to a paper-sized picture; any other
    // bytes open as white paper and the paper keeps its size.
    bool restored = false;
    // A person's own picture gets its record when it is first opened (the book's twelve always
    // have theirs); its colouring is read from its own file.
    const SketchRef ref = SketchRef::FromNumber(nPaper);
    auto& rec = SketchLibrary::Record(ref);
    if (ref.IsOwn()) rec.txbyte = SketchLibrary::Colouring(ref);
    if (rec.txbyte) {
        std::string why;
        restored = PaperFiles::DecodeColouring(*rec.txbyte, *txPaper, why);
        if (!restored)
            cb::Log::error("stored colouring of sketch " + std::to_string(nPaper) + " is " + why +
                           "; opening white paper");
    }
    if (!restored) txPaper->fill32(clrClearPaper);
    txPaper->upload();

    // The history continues from the stored colouring; a paper that could not be restored does
    // not end the history, which is then set aside.
    rtStep = {};
    std::copy(txPaper->pixels().begin(), txPaper->pixels().end(), txStepBase->pixels().begin());
    HistoryCtr::Instance().Open(nPaper - 1);
    if (rec.txbyte && !restored) HistoryCtr::Instance().Discard(nPaper - 1, "the stored colouring did not open");
    m_eTap = TapState::Idle;
    m_cSaveSchedule.Reset();
    m_uSaveTicket = 0;
    listCutSerial.clear();
    riPaper->setTexture(txPaper);

    // The line art is read afresh each time instead of through the resource cache, so the line
    // art of every sketch visited does not stay in memory.
    try {
        txLine = SketchLibrary::LoadPicture(ref, SketchLibrary::Picture::Line);
    } catch (const cb::ResourceError& e) {
        cb::Log::error(e.what());
        txLine.reset();
    }
    riLine->setTexture(txLine);
}

cb::Vec2 PlayMgr::GetPaperByPoint(cb::Vec2 vClick) const {
    const cb::Vec3 P = riPaper->transform().position();
    const cb::Vec3 s = riPaper->transform().localScale();
    return {806.5f + (1.0f / s.x) * (vClick.x - P.x), 521.0f + (1.0f / s.y) * (vClick.y - P.y)};
}

void PlayMgr::DoClear_Paper() {
    std::fill(bReDrawCtr.begin(), bReDrawCtr.end(), uint8_t(0));
    nReDrawCtrCount = 0;
    if (!txPaper) return;
    EndStep();
    txPaper->fill32(clrClearPaper);
    txPaper->upload();
    changed_ = {};
    rtStep = {0, 0, txPaper->width(), txPaper->height()};
    EndStep();
    if (onCleared) onCleared();
}

void PlayMgr::SaveSketch(bool wait) {
    if (!txPaper || nPaper < 1 || nPaper > int(G_Data::Instance().arrSketch.size())) return;
    EndStep();
    // Through the same writer as the saves made while colouring, after what it has under way.
    // The colouring is in memory either way; a failed write is reported and the screen goes on,
    // so the next save (home, leaving, pausing) tries again.
    SubmitSave();
    m_cSaveSchedule.Saved();
    if (wait)
        ApplySaves(true, m_uSaveTicket);
    else
        TellFailureOf(m_uSaveTicket);
    // Records whose earlier writes failed go with it, as every store write takes them (after
    // the writer: StorePending waits for it).
    if (G_SaveCtr::Instance().HasPending()) {
        try {
            G_SaveCtr::Instance().StorePending();
        } catch (const std::exception& e) {
            cb::Log::error("a save that failed before failed again: " + std::string(e.what()));
        }
    }
}

void PlayMgr::OnClick_Home() {
    // The writer encodes and stores it while the selection screen shows the paper from memory.
    SaveSketch(/*wait=*/false);
    PlayReturn& select = *goSelectMenu->getComponent<PlayReturn>();
    if (txPaper && nPaper > 0) select.Returning(nPaper, *txPaper);
    goSelectMenu->setActive(true);
    storedByHome_ = object().activeInHierarchy();
    object().setActive(false);
    storedByHome_ = false;
    if (txPaper && txLine)
        select.ReturnPage(*txPaper, txLine);
    else
        select.ReturnPage();
    if (G_Data::Instance().scSoundMgr) G_Data::Instance().scSoundMgr->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
    G_Interstitial_Pg::Instance().ShowAD();
}

void PlayMgr::setBothScale(float s) {
    riPaper->transform().setLocalScale({s, s, 1});
    riLine->transform().setLocalScale({s, s, 1});
}

void PlayMgr::setBothPosition(cb::Vec3 world) {
    riPaper->transform().setPosition(world);
    riLine->transform().setPosition(world);
}

void PlayMgr::markChanged(cb::IntRect r) {
    changed_ = changed_.united(r);
    rtStep = rtStep.united(r);
    m_cSaveSchedule.Touched();
}

void PlayMgr::uploadChanged() {
    if (!txPaper) return;
    txPaper->upload(changed_);
    changed_ = {};
}
