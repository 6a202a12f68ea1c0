#include "screens/Page_Select_Ctr.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/RewardVideoCtr.h"
#include "core/G_Data.h"
#include "core/G_Def.h"
#include "effects/PointUpAction.h"
#include "paper/Load_SketchPaper.h"
#include "paper/Paper_Files.h"
#include "paper/PlayMgr.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PictureOutlet.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "screens/FadeInOutCtr.h"
#include "screens/GalleryExport.h"
#include "screens/InfoPageCtr.h"
#include "core/MsgBalloonCtr.h"
#include "core/ScreenText.h"
#include "sound/SoundMgr.h"
#include "store/G_HistoryCtr.h"
#include "store/G_SaveCtr.h"

namespace {
constexpr int kPaperW = G_Def::SIZE::PAPER_WIDTH;
constexpr int kPaperH = G_Def::SIZE::PAPER_HEIGHT;
}  // namespace

cb::Image* Page_Select_Ctr::SlotImage(cb::SceneObject& slot, size_t which) {
    std::vector<cb::Image*> images;
    slot.getComponentsInChildren<cb::Image>(images, true);
    return which < images.size() ? images[which] : nullptr;
}

std::string Page_Select_Ctr::SketchLinePath(int n) { return PlayMgr::SketchFolder(n) + "b"; }

cb::SpritePtr Page_Select_Ctr::GetSketch_Sprite(int _nNum) {
    // Read afresh, from the assets or, for a person's own picture, from the data folder.
    const std::string path = SketchLinePath(_nNum);
    return cb::Sprite::fromTexture(Paper_Files::Read(path), path);
}

void Page_Select_Ctr::click() {
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
}

void Page_Select_Ctr::onCreate() {
    nPage = 1;
    nMaxPage = 2;
    // The thumbnails are created once and overwritten: they take their size and pixels from the
    // first refresh (CheckPageState, run by onEnable before anything is drawn), which shrinks a
    // picture into each or paints it white, so they start empty rather than filled twice.
    for (int s = 0; s < kSlots; ++s) {
        auto tx = std::make_shared<cb::Texture>(0, 0);
        tx->setName("select/thumb" + std::to_string(s));
        txList[size_t(s)] = tx;
        if (goObj[size_t(s)])
            if (cb::Image* img = SlotImage(*goObj[size_t(s)], 1)) img->setSprite(cb::Sprite::fromTexture(tx));
        txLineList[size_t(s)] = std::make_shared<cb::Texture>(0, 0);
    }
    nPageBySelIdx = 0;
}

void Page_Select_Ctr::onEnable() {
    if (FadeInOutCtr* fade = G_Data::Instance().scFadeInOut) fade->SetFadeIn();
    CheckPageState();
    if (goSelect_Root) goSelect_Root->setActive(true);
    closeDetail();
    if (goSelect_Info) goSelect_Info->setActive(false);
    if (goClearBox) goClearBox->setActive(false);
    if (ImgBinText)
        ImgBinText->setSprite(cb::Resources::loadSprite(ScreenText::IsKorean() ? "menu/bin/txt_bin_kr"
                                                                               : "menu/bin/txt_bin_en"));
}

// The detail view's pictures are paper-sized: they are decoded when it opens and let go when it
// closes or the screen goes away, so they are never held while another screen shows.
void Page_Select_Ctr::onDisable() { releaseDetail(); }

Page_Select_Ctr::PixelSize Page_Select_Ctr::thumbSize() const {
    cb::Vec2 units{float(kPaperW), float(kPaperH)};
    if (goObj[0])
        if (cb::Image* img = SlotImage(*goObj[0], 1)) units = img->transform().rectSize();
    const cb::Vec2 ppu = cb::Engine::get().camera().pixelsPerUnit();
    auto pixels = [](float u, float k, int most) {
        return std::clamp(int(std::lround(u * (k > 0 ? k : 1.0f))), 1, most);
    };
    return {pixels(units.x, ppu.x, kPaperW), pixels(units.y, ppu.y, kPaperH)};
}

void Page_Select_Ctr::showLine(int s, int number, PixelSize size) {
    cb::Image* img = goObj[size_t(s)] ? SlotImage(*goObj[size_t(s)], 2) : nullptr;
    if (!img) return;
    LineShown& seen = lineShown_[size_t(s)];
    if (seen.number == number && seen.size == size && img->sprite()) return;
    const std::string path = SketchLinePath(number);
    const cb::TexturePtr full = Paper_Files::Read(path);
    cb::Texture& tx = *txLineList[size_t(s)];
    tx.resize(size.w, size.h);
    cb::downscaleInto(*full, tx);
    tx.setName(path);
    tx.upload();
    img->setSprite(cb::Sprite::fromTexture(txLineList[size_t(s)], path));
    seen = {number, size};
}

void Page_Select_Ctr::CheckPageState() {
    if (txPage) txPage->setText(std::to_string(nPage) + " / " + std::to_string(nMaxPage));
    const int first = 6 * (nPage - 1);
    const int count = std::clamp(G_Def::MAX::SKETCH - first, 0, kSlots);
    const auto& locks = G_Data::Instance().bLockSketch;
    const PixelSize size = thumbSize();
    for (int s = 0; s < kSlots; ++s) {
        cb::SceneObject* slot = goObj[size_t(s)];
        if (!slot) continue;
        if (s >= count) {
            slot->setActive(false);
            continue;
        }
        slot->setActive(true);
        showLine(s, first + s + 1, size);
        if (cb::SceneObject* lock = goLock[size_t(s)])
            lock->setActive(size_t(first + s) < locks.size() && locks[size_t(first + s)]);
    }
    Init_PaperList();
}

void Page_Select_Ctr::Init_PaperList() {
    const auto& sketches = G_Data::Instance().arrSketch;
    const PixelSize size = thumbSize();
    // One paper-sized picture to decode into, shared by the slots of this refresh and let go at
    // its end: at rest only the thumbnails remain.
    cb::Texture paper(0, 0);
    for (int s = 0; s < kSlots; ++s) {
        const size_t index = size_t(6 * (nPage - 1) + s);
        if (index >= sketches.size()) break;
        Shown& seen = shown_[size_t(s)];
        const auto& bytes = sketches[index].txbyte;
        if (seen.index == int(index) && seen.size == size && seen.bytes == bytes) continue;
        cb::Texture& tx = *txList[size_t(s)];
        tx.resize(size.w, size.h, clrClearPaper);
        // Bytes that are not a paper-sized picture show as white paper, as a never-coloured sketch.
        std::string why;
        if (bytes && Paper_Files::DecodeColouring(*bytes, paper, why))
            cb::downscaleInto(paper, tx);
        else if (bytes)
            cb::Log::error("stored colouring of sketch " + std::to_string(index + 1) + " is " + why +
                           "; its thumbnail shows white paper");
        tx.upload();
        seen = {int(index), bytes, size};
        // The sprite follows the texture's size.
        if (goObj[size_t(s)])
            if (cb::Image* img = SlotImage(*goObj[size_t(s)], 1))
                if (!img->sprite() || img->sprite()->rect.w != tx.width() || img->sprite()->rect.h != tx.height())
                    img->setSprite(cb::Sprite::fromTexture(txList[size_t(s)]));
    }
}

void Page_Select_Ctr::openDetail() {
    // A clear box left open when the view was left (back key) does not come back with it.
    if (goClearBox) goClearBox->setActive(false);
    if (goSelect_Root) goSelect_Root->setActive(false);
    if (goSelect_Sketch) goSelect_Sketch->setActive(true);
    // The large picture is the stored colouring at the paper's size, decoded for this view.
    if (!txDetail) {
        txDetail = std::make_shared<cb::Texture>(0, 0);
        txDetail->setName("select/detail");
    }
    const auto& sketches = G_Data::Instance().arrSketch;
    const auto* bytes = size_t(nSelectIndex) < sketches.size() ? &sketches[size_t(nSelectIndex)].txbyte : nullptr;
    std::string why;
    if (!(bytes && *bytes && Paper_Files::DecodeColouring(**bytes, *txDetail, why)))
        txDetail->resize(kPaperW, kPaperH, clrClearPaper);
    txDetail->upload();
    if (ImgSelect_Sketch) ImgSelect_Sketch->setSprite(cb::Sprite::fromTexture(txDetail));
    if (ImgSelect_Line) ImgSelect_Line->setSprite(GetSketch_Sprite(nSelectIndex + 1));
}

void Page_Select_Ctr::releaseDetail() {
    if (ImgSelect_Sketch) ImgSelect_Sketch->setSprite(nullptr);
    if (ImgSelect_Line) ImgSelect_Line->setSprite(nullptr);
    txDetail.reset();
}

void Page_Select_Ctr::closeDetail() {
    if (goSelect_Sketch) goSelect_Sketch->setActive(false);
    releaseDetail();
}

void Page_Select_Ctr::OnClick_SelectObj(int _nIndex) {
    nSelectIndex = (nPage - 1) * 6 + _nIndex;
    nPageBySelIdx = _nIndex;
    openDetail();
    click();
}

void Page_Select_Ctr::ReturnPage() { openDetail(); }

void Page_Select_Ctr::OnClick_PagePrev() {
    if (--nPage <= 0) nPage = nMaxPage;
    CheckPageState();
    click();
}

void Page_Select_Ctr::OnClick_PageNext() {
    if (++nPage > nMaxPage) nPage = 1;
    CheckPageState();
    click();
}

void Page_Select_Ctr::OnClick_Home() {
    closeDetail();
    if (goSelect_Root) goSelect_Root->setActive(true);
    click();
}

void Page_Select_Ctr::OnClick_Play() {
    if (FadeInOutCtr* fade = G_Data::Instance().scFadeInOut) {
        fade->object().setActive(true);
        fade->SetFadeOut();
    }
    click();
}

void Page_Select_Ctr::OnClick_Bin() {
    if (goClearBox) goClearBox->setActive(true);
    click();
}

void Page_Select_Ctr::OnClick_ClearCancel() {
    if (goClearBox) goClearBox->setActive(false);
    click();
}

void Page_Select_Ctr::OnClick_ClearPaper() {
    // The colouring can come back: the clear is a step of the sketch's history, stored with it.
    G_HistoryCtr::Instance().RecordClear(nSelectIndex);
    // The white paper-sized picture is stored; the detail view and the slot's thumbnail show it.
    if (!txDetail) txDetail = std::make_shared<cb::Texture>(0, 0);
    txDetail->resize(kPaperW, kPaperH, clrClearPaper);
    txDetail->upload();
    G_Data::Instance().arrSketch.at(size_t(nSelectIndex)).txbyte = txDetail->encodePng();
    Init_PaperList();
    // The white picture is in memory either way; a failed write is reported and written again
    // at the next save of any sketch or the unlocks.
    try {
        G_SaveCtr::Instance().SavePaper(nSelectIndex);
    } catch (const std::exception& e) {
        cb::Log::error("storing the cleared sketch " + std::to_string(nSelectIndex + 1) + " failed: " + e.what());
        ScreenText::Show(SaveFailedText(e));
    }
    click();
    if (goClearBox) goClearBox->setActive(false);
}

void Page_Select_Ctr::OnClick_Info() {
    closeDetail();
    if (goSelect_Info) {
        if (auto* book = goSelect_Info->getComponent<InfoPageCtr>()) book->SetSelectIndex(nSelectIndex);
        goSelect_Info->setActive(true);
    }
    click();
}

void Page_Select_Ctr::OnClick_Save() {
    click();
    // The detail view holds the colouring and the line art at the paper's size.
    const cb::Sprite* line = ImgSelect_Line ? ImgSelect_Line->sprite().get() : nullptr;
    auto failed = [&](const std::string& why) {
        cb::Log::error("exporting sketch " + std::to_string(nSelectIndex + 1) + " failed: " + why);
        ScreenText::Show(ScreenText::ExportFailed());
    };
    if (!txDetail || !line || !line->texture) return failed("no picture in the detail view");
    std::string path;
    try {
        path = GalleryExport::Export(*txDetail, *line->texture);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    cb::PictureOutlet* outlet = cb::PictureOutlet::instance();
    if (!outlet) {
        if (cb::Application::platform() == cb::RuntimePlatform::Android) {
            ScreenText::Show(ScreenText::ExportDone());
        } else {
            const std::filesystem::path written(path);
            ScreenText::Show(
                ScreenText::ExportSavedTo(written.parent_path().filename().string(), written.filename().string()));
        }
        return;
    }
    // A browser hands the file on (download or share sheet); the balloon says how it went.
    outlet->offer(path, [](cb::PictureOutlet::Outcome outcome, const std::string&) {
        switch (outcome) {
            case cb::PictureOutlet::Outcome::Shared: ScreenText::Show(ScreenText::ExportShared()); break;
            case cb::PictureOutlet::Outcome::Downloaded: ScreenText::Show(ScreenText::ExportDownloaded()); break;
            case cb::PictureOutlet::Outcome::Failed: ScreenText::Show(ScreenText::ExportFailed()); break;
        }
    });
}

void Page_Select_Ctr::OnClick_SketchOpenAD(int _nIndex) {
    nSelectIndex = (nPage - 1) * 6 + _nIndex;
    nPageBySelIdx = _nIndex;
    // With no rewarded-video controller registered the lock does nothing more.
    if (RewardVideoCtr* video = G_Data::Instance().scRewardVideo) video->Show();
}

void Page_Select_Ctr::ShowUnlockLabel(int _nSlot) {
    cb::SceneObject* slot = goObj[size_t(_nSlot)];
    if (!slot || !slot->activeInHierarchy()) return;
    cb::SceneObject& label = slot->addChild("UnlockLabel");
    label.setActive(false);
    label.transform().setSizeDelta({480, 100});
    cb::Text& text = label.addComponent<cb::Text>();
    text.setFont("fonts/NanumGothicBold");
    text.setFontSize(64);
    text.setColor({0.29f, 0.23f, 0.36f, 1});
    text.setAlignment(cb::TextAnchor::MiddleCenter);
    PointUpAction& rise = label.addComponent<PointUpAction>();
    label.setActive(true);
    rise.Init(ScreenText::Pick("열렸어요!", "Unlocked!"), 120, 700);
}

void Page_Select_Ctr::update() {
    G_Data& data = G_Data::Instance();
    FadeInOutCtr* fade = data.scFadeInOut;
    if (fade && fade->object().activeSelf() && fade->GetEnd()) {
        fade->object().setActive(false);
        if (scLoading) {
            scLoading->object().setActive(true);
            scLoading->Init_Paper(nSelectIndex + 1);
        }
        object().setActive(false);
        return;
    }

    if (data.bAdSuccess) {
        if (size_t(nSelectIndex) < data.bLockSketch.size()) data.bLockSketch[size_t(nSelectIndex)] = false;
        try {
            G_SaveCtr::Instance().Save_AdOpenSketch();
        } catch (const std::exception& e) {
            cb::Log::error("storing the unlock of sketch " + std::to_string(nSelectIndex + 1) + " failed: " + e.what());
            ScreenText::Show(SaveFailedText(e));
        }
        const int slot = std::clamp(nPageBySelIdx, 0, kSlots - 1);
        if (cb::SceneObject* lock = goLock[size_t(slot)]) lock->setActive(false);
        ShowUnlockLabel(slot);
        data.bAdSuccess = false;
    }

    if (cb::Engine::get().input().getKeyDown(cb::Key::Back)) {
        if (goSelect_Sketch && goSelect_Sketch->activeSelf()) {
            closeDetail();
            if (goSelect_Root) goSelect_Root->setActive(true);
        } else {
            if (goTitle) goTitle->setActive(true);
            object().setActive(false);
        }
    }
}
