#include "core/Strings.h"
#include "screens/Page_Select_Ctr.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "ads/RewardVideoCtr.h"
#include "core/G_Data.h"
#include "core/G_Def.h"
#include "effects/PointUpAction.h"
#include "library/ImportedSketches.h"
#include "library/SketchLibrary.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PaperFiles.h"
#include "paper/PaperWriter.h"
#include "paper/PlayMgr.h"
#include "ui/Accessible.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "services/PictureOutlet.h"
#include "services/PictureSource.h"
#include "render/Resources.h"
#include "ui/ScreenInsets.h"
#include "ui/Text.h"
#include "os/UserFolders.h"
#include "engine/Wiring.h"
#include "screens/DetailPrintCtr.h"
#include "screens/FadeInOutCtr.h"
#include "screens/GalleryExport.h"
#include "screens/InfoPageCtr.h"
#include "core/MsgBalloonCtr.h"
#include "core/ScreenText.h"
#include "sound/SoundMgr.h"
#include "store/FinishMarks.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"

namespace {
constexpr int kPaperW = G_Def::SIZE::PAPER_WIDTH;
constexpr int kPaperH = G_Def::SIZE::PAPER_HEIGHT;

void check(const Page_Select_Ctr& c) {
    cb::WiringCheck("Page_Select_Ctr")
        .refs({{"goTitle", c.goTitle},
               {"goSelect_Root", c.goSelect_Root},
               {"goSelect_Sketch", c.goSelect_Sketch},
               {"goSelect_Info", c.goSelect_Info},
               {"txPage", c.txPage},
               {"scLoading", c.scLoading.get()},
               {"ImgBinText", c.ImgBinText}})
        .row("goObj", c.goObj)
        .row("goLock", c.goLock)
        .row("goFinished", c.goFinished)
        .refs({{"ImgSelect_Line", c.ImgSelect_Line},
               {"ImgSelect_Sketch", c.ImgSelect_Sketch},
               {"goClearBox", c.goClearBox},
               {"goAddPicture", c.goAddPicture},
               {"goDetailInfo", c.goDetailInfo},
               {"goDetailRemove", c.goDetailRemove},
               {"goRemoveBox", c.goRemoveBox},
               {"scPrint", c.scPrint}})
        .done();
    // The info button opens the book on goSelect_Info.
    if (!c.goSelect_Info->getComponent<InfoPageCtr>())
        throw cb::WiringError("Page_Select_Ctr was handed a goSelect_Info without its InfoPageCtr");
}

}  // namespace

void Page_Select_Ctr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

cb::Image* Page_Select_Ctr::SlotImage(cb::SceneObject& slot, size_t which) {
    std::vector<cb::Image*> images;
    slot.getComponentsInChildren<cb::Image>(images, true);
    return which < images.size() ? images[which] : nullptr;
}

std::string Page_Select_Ctr::SketchLinePath(int n) {
    return SketchLibrary::PicturePath(SketchRef::FromNumber(n), SketchLibrary::Picture::Line);
}

cb::SpritePtr Page_Select_Ctr::GetSketch_Sprite(int _nNum) {
    // Read afresh, from the assets or, for a person's own picture, from the data folder.
    const SketchRef ref = SketchRef::FromNumber(_nNum);
    return cb::Sprite::fromTexture(SketchLibrary::ReadPicture(ref, SketchLibrary::Picture::Line),
                                   SketchLibrary::PicturePath(ref, SketchLibrary::Picture::Line));
}

Page_Select_Ctr::SlotContent Page_Select_Ctr::SlotAt(int _nPage, int _nSlot, int _nImports) {
    using Kind = SlotContent::Kind;
    if (_nPage <= kBookPages) {
        const int index = (_nPage - 1) * kSlots + _nSlot;
        return index >= 0 && index < G_Def::MAX::SKETCH ? SlotContent{Kind::Sketch, index} : SlotContent{};
    }
    const int position = (_nPage - kBookPages - 1) * kSlots + _nSlot;
    if (position < _nImports) return {Kind::Import, position};
    if (position == _nImports) return {Kind::Add, position};
    return {};
}

int Page_Select_Ctr::sketchIndexOf(const SlotContent& c) const {
    switch (c.eKind) {
        case SlotContent::Kind::Sketch: return c.nIndex;
        case SlotContent::Kind::Import:
            return size_t(c.nIndex) < listImport.size() ? G_Def::MAX::SKETCH + listImport[size_t(c.nIndex)] - 1 : -1;
        default: return -1;
    }
}

void Page_Select_Ctr::readImports() {
    listImport.clear();
    // A damaged record is kept aside only where the folder is this app's: the files of another
    // app running on the same folder are not moved under it.
    const G_SaveCtr& store = G_SaveCtr::Instance();
    for (const ImportedEntry& e : ImportedSketches::List(store.t_FilePath, store.OwnsFolder()))
        listImport.push_back(e.nNumber);
    nMaxPage = MaxPage(int(listImport.size()));
    // A page that a removal emptied shows the last one left.
    nPage = std::clamp(nPage, 1, nMaxPage);
}

void Page_Select_Ctr::PointAt(int _nNumber) {
    nSelectIndex = _nNumber - 1;
    if (!SketchRef::IsOwnNumber(_nNumber)) {
        nPage = nSelectIndex / kSlots + 1;
        nPageBySelIdx = nSelectIndex % kSlots;
        return;
    }
    // One's own pictures are found by their place in the list: numbers freed by a removal are
    // taken again by later imports, so a number says nothing about its page.
    readImports();
    const auto at = std::find(listImport.begin(), listImport.end(), _nNumber - G_Def::MAX::SKETCH);
    const int position = int(at - listImport.begin());
    nPage = PageOfImport(position);
    nPageBySelIdx = SlotOfImport(position);
}

std::optional<std::vector<uint8_t>> Page_Select_Ctr::storedColouring(int index) const {
    return SketchLibrary::Colouring(SketchRef::FromIndex(index));
}

void Page_Select_Ctr::click() {
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
}

void Page_Select_Ctr::onCreate() {
    check(*this);
    nPage = 1;
    nMaxPage = 2;
    // The thumbnails are created once and overwritten: they take their size and pixels from the
    // first refresh (CheckPageState, run by onEnable before anything is drawn), which shrinks a
    // picture into each or paints it white, so they start empty rather than filled twice.
    for (int s = 0; s < kSlots; ++s) {
        auto tx = std::make_shared<cb::Texture>(0, 0);
        tx->setName("select/thumb" + std::to_string(s));
        txList[size_t(s)] = tx;
        if (cb::Image* img = SlotImage(*goObj[size_t(s)], 1)) img->setSprite(cb::Sprite::fromTexture(tx));
        txLineList[size_t(s)] = std::make_shared<cb::Texture>(0, 0);
    }
    nPageBySelIdx = 0;
}

void Page_Select_Ctr::onEnable() {
    nAheadPage_ = 0;
    if (FadeInOutCtr* fade = G_Data::Instance().scFadeInOut) fade->SetFadeIn();
    CheckPageState();
    goSelect_Root->setActive(true);
    hideDetail();
    goSelect_Info->setActive(false);
    ImgBinText->setSprite(
        cb::Resources::loadSprite(ScreenText::IsKorean() ? "menu/bin/txt_bin_kr" : "menu/bin/txt_bin_en"));
}

// The detail view's pictures are paper-sized: they are decoded when it opens and let go when it
// closes or the screen goes away, so they are never held while another screen shows.
// A label still waiting when the screen goes is dropped: it belongs to the grid it was earned on.
void Page_Select_Ctr::onDisable() {
    releaseDetail();
    nUnlockLabelIndex = -1;
}

Page_Select_Ctr::PixelSize Page_Select_Ctr::thumbSize() const {
    cb::Vec2 units{float(kPaperW), float(kPaperH)};
    if (cb::Image* img = SlotImage(*goObj[0], 1)) units = img->transform().rectSize();
    const cb::Vec2 ppu = cb::Engine::get().camera().pixelsPerUnit();
    auto pixels = [](float u, float k, int most) {
        return std::clamp(int(std::lround(u * (k > 0 ? k : 1.0f))), 1, most);
    };
    return {pixels(units.x, ppu.x, kPaperW), pixels(units.y, ppu.y, kPaperH)};
}

void Page_Select_Ctr::showLine(int s, int number, PixelSize size) {
    cb::Image* img = SlotImage(*goObj[size_t(s)], 2);
    if (!img) return;
    LineShown& seen = lineShown_[size_t(s)];
    if (seen.number == number && seen.size == size && img->sprite()) return;
    const SketchRef ref = SketchRef::FromNumber(number);
    const std::string path = SketchLibrary::PicturePath(ref, SketchLibrary::Picture::Line);
    cb::Texture& tx = *txLineList[size_t(s)];
    // Made ahead, else now; a line art that does not read is read once more to say why.
    const ThumbMaker::Request request = lineRequest(number, size);
    std::optional<ThumbMaker::Made> made = ThumbMaker::Instance().Take(request);
    if (!made || !made->texture) made = ThumbMaker::Make(request);
    if (made->texture) {
        tx.resize(size.w, size.h);
        std::copy(made->texture->pixels().begin(), made->texture->pixels().end(), tx.pixels().begin());
    } else {
        const cb::TexturePtr full = SketchLibrary::ReadPicture(ref, SketchLibrary::Picture::Line);
        tx.resize(size.w, size.h);
        cb::downscaleInto(*full, tx);
    }
    tx.setName(path);
    tx.upload();
    img->setSprite(cb::Sprite::fromTexture(txLineList[size_t(s)], path));
    seen = {number, size};
}

ThumbMaker::Request Page_Select_Ctr::lineRequest(int number, PixelSize size) const {
    ThumbMaker::Request r;
    r.eKind = ThumbMaker::Request::Kind::Line;
    r.nNumber = number;
    r.nWidth = size.w;
    r.nHeight = size.h;
    const SketchRef ref = SketchRef::FromNumber(number);
    r.strPath = SketchLibrary::PicturePath(ref, SketchLibrary::Picture::Line);
    r.strFile = SketchLibrary::PictureFile(ref, SketchLibrary::Picture::Line);
    return r;
}

ThumbMaker::Request Page_Select_Ctr::colouringRequest(int index, const std::optional<std::vector<uint8_t>>& bytes,
                                                      PixelSize size, bool copy) const {
    ThumbMaker::Request r;
    r.eKind = ThumbMaker::Request::Kind::Colouring;
    r.nNumber = index + 1;
    r.nWidth = size.w;
    r.nHeight = size.h;
    r.clrPaper = clrClearPaper;
    if (bytes)
        r.bytes = copy ? std::make_shared<const std::vector<uint8_t>>(*bytes)
                       : std::shared_ptr<const std::vector<uint8_t>>(std::shared_ptr<void>(), &*bytes);
    return r;
}

void Page_Select_Ctr::wantPage(int page) {
    const PixelSize size = thumbSize();
    const auto& sketches = G_Data::Instance().arrSketch;
    ThumbMaker& maker = ThumbMaker::Instance();
    for (int s = 0; s < kSlots; ++s) {
        const int index = sketchIndexOf(SlotAt(page, s, int(listImport.size())));
        if (index < 0) continue;
        const bool own = SketchRef::IsOwnNumber(index + 1);
        if (!own && size_t(index) >= sketches.size()) continue;
        const LineShown& line = lineShown_[size_t(s)];
        if (page != nPage || line.number != index + 1 || !(line.size == size)) maker.Want(lineRequest(index + 1, size));
        const std::optional<std::vector<uint8_t>> ownBytes = own ? storedColouring(index) : std::nullopt;
        const auto& bytes = own ? ownBytes : sketches[size_t(index)].txbyte;
        const Shown& seen = shown_[size_t(s)];
        if (page != nPage || seen.index != index || !(seen.size == size) || seen.bytes != bytes)
            maker.Want(colouringRequest(index, bytes, size, true));
    }
}

void Page_Select_Ctr::ReadAhead() {
    readImports();
    wantPage(nPage);
}

namespace {

cb::AccessibleLabel& labelOf(cb::SceneObject& o) {
    if (auto* l = o.getComponent<cb::AccessibleLabel>()) return *l;
    return o.addComponent<cb::AccessibleLabel>();
}

}  // namespace

void Page_Select_Ctr::CheckPageState() {
    readImports();
    txPage->setText(std::to_string(nPage) + " / " + std::to_string(nMaxPage));
    const int imports = int(listImport.size());
    const auto& locks = G_Data::Instance().bLockSketch;
    const PixelSize size = thumbSize();
    bool addShown = false;
    for (int s = 0; s < kSlots; ++s) {
        cb::SceneObject* slot = goObj[size_t(s)];
        const SlotContent content = SlotAt(nPage, s, imports);
        if (content.eKind == SlotContent::Kind::Add) {
            goAddPicture->transform().setLocalPosition(slot->transform().localPosition());
            addShown = true;
        }
        const int index = sketchIndexOf(content);
        if (index < 0) {
            slot->setActive(false);
            continue;
        }
        slot->setActive(true);
        showLine(s, index + 1, size);
        const bool finished = FinishMarks::Instance().Has(index + 1);
        // What a screen reader says for the card: the sketch's name, and its star.
        const std::string name = ScreenText::SketchName(index + 1);
        labelOf(*slot).setText(finished ? Strings::Format(TextId::SayCardFinished, {name}) : name);
        // One's own pictures are never locked.
        cb::SceneObject& lock = *goLock[size_t(s)];
        lock.setActive(content.eKind == SlotContent::Kind::Sketch && size_t(index) < locks.size() &&
                       locks[size_t(index)]);
        labelOf(lock).setText(Strings::Format(TextId::SayCardLocked, {name}));
        goFinished[size_t(s)]->setActive(finished);
    }
    goAddPicture->setActive(addShown);
    Init_PaperList();
}

void Page_Select_Ctr::Init_PaperList() {
    const auto& sketches = G_Data::Instance().arrSketch;
    const PixelSize size = thumbSize();
    for (int s = 0; s < kSlots; ++s) {
        const int shownIndex = sketchIndexOf(SlotAt(nPage, s, int(listImport.size())));
        if (shownIndex < 0) continue;
        const size_t index = size_t(shownIndex);
        // The book's colourings are in memory; one's own are read from their files.
        std::optional<std::vector<uint8_t>> own;
        const bool isOwn = SketchRef::IsOwnNumber(shownIndex + 1);
        if (isOwn)
            own = storedColouring(shownIndex);
        else if (index >= sketches.size())
            continue;
        // The sketch just coloured gets its thumbnail from its paper once the save's bytes are back.
        if (nReturnNumber_ == shownIndex + 1) continue;
        Shown& seen = shown_[size_t(s)];
        const auto& bytes = isOwn ? own : sketches[index].txbyte;
        if (seen.index == int(index) && seen.size == size && seen.bytes == bytes) continue;
        cb::Texture& tx = *txList[size_t(s)];
        // Bytes that are not a paper-sized picture show as white paper, as a never-coloured sketch.
        // Made ahead, else now.
        const ThumbMaker::Request request = colouringRequest(int(index), bytes, size, false);
        std::optional<ThumbMaker::Made> made = ThumbMaker::Instance().Take(request);
        if (!made || !made->texture) made = ThumbMaker::Make(request);
        tx.resize(size.w, size.h);
        std::copy(made->texture->pixels().begin(), made->texture->pixels().end(), tx.pixels().begin());
        if (!made->strWhy.empty())
            cb::Log::error("stored colouring of sketch " + std::to_string(index + 1) + " is " + made->strWhy +
                           "; its thumbnail shows white paper");
        tx.upload();
        seen = {int(index), bytes, size};
        // The sprite follows the texture's size.
        if (cb::Image* img = SlotImage(*goObj[size_t(s)], 1))
            if (!img->sprite() || img->sprite()->rect.w != tx.width() || img->sprite()->rect.h != tx.height())
                img->setSprite(cb::Sprite::fromTexture(txList[size_t(s)]));
    }
}

void Page_Select_Ctr::openDetail(const cb::Texture* paper, cb::TexturePtr line) {
    goSelect_Root->setActive(false);
    // The view is named for its sketch when it shows.
    cb::Announcer* named = goSelect_Sketch->getComponent<cb::Announcer>();
    if (!named) named = &goSelect_Sketch->addComponent<cb::Announcer>();
    named->setText(ScreenText::SketchName(nSelectIndex + 1));
    goSelect_Sketch->setActive(true);
    // The info book is the twelve's; one's own picture has the remove button in its place.
    const bool own = SketchRef::IsOwnNumber(nSelectIndex + 1);
    goDetailInfo->setActive(!own);
    goDetailRemove->setActive(own);
    // The large picture is the stored colouring at the paper's size, decoded for this view.
    if (!txDetail) {
        txDetail = std::make_shared<cb::Texture>(0, 0);
        txDetail->setName("select/detail");
    }
    auto& sketches = G_Data::Instance().arrSketch;
    // One's own picture gets its record from its file, as the play screen does when it opens it,
    // so the clear and its undo step work on what is stored.
    if (own) {
        const SketchRef ref = SketchRef::FromIndex(nSelectIndex);
        SketchLibrary::Record(ref).txbyte = SketchLibrary::Colouring(ref);
    }
    const auto* bytes = size_t(nSelectIndex) < sketches.size() ? &sketches[size_t(nSelectIndex)].txbyte : nullptr;
    std::string why;
    if (paper && paper->width() == kPaperW && paper->height() == kPaperH) {
        // What the play screen just stored is its paper: the same pixels the bytes decode to.
        txDetail->resize(kPaperW, kPaperH);
        std::copy(paper->pixels().begin(), paper->pixels().end(), txDetail->pixels().begin());
    } else if (!(bytes && *bytes && PaperFiles::DecodeColouring(**bytes, *txDetail, why))) {
        txDetail->resize(kPaperW, kPaperH, clrClearPaper);
    }
    txDetail->upload();
    ImgSelect_Sketch->setSprite(cb::Sprite::fromTexture(txDetail));
    const std::string linePath = SketchLinePath(nSelectIndex + 1);
    ImgSelect_Line->setSprite(line ? cb::Sprite::fromTexture(std::move(line), linePath)
                                   : GetSketch_Sprite(nSelectIndex + 1));
}

void Page_Select_Ctr::releaseDetail() {
    ImgSelect_Sketch->setSprite(nullptr);
    ImgSelect_Line->setSprite(nullptr);
    txDetail.reset();
}

void Page_Select_Ctr::closeDetail() {
    // The returned paper makes the slot's thumbnail once its save is back.
    if (nReturnNumber_ != 0) settleSaves();
    hideDetail();
}

void Page_Select_Ctr::hideDetail() {
    // A question open over the view closes with it: it never waits hidden for the view to return.
    goClearBox->setActive(false);
    goRemoveBox->setActive(false);
    scPrint->CloseBox();
    goSelect_Sketch->setActive(false);
    releaseDetail();
}

void Page_Select_Ctr::OnClick_SelectObj(int _nIndex) {
    const SlotContent content = SlotAt(nPage, _nIndex, int(listImport.size()));
    if (content.eKind == SlotContent::Kind::Add) return OnClick_AddPicture();
    const int index = sketchIndexOf(content);
    if (index < 0) return;
    nSelectIndex = index;
    nPageBySelIdx = _nIndex;
    openDetail();
    click();
}

void Page_Select_Ctr::ReturnPage() { openDetail(); }

void Page_Select_Ctr::Returning(int number, const cb::Texture& paper) {
    const int index = number - 1;
    if (paper.width() != kPaperW || paper.height() != kPaperH) return;
    if (!SketchRef::IsOwnNumber(number) && size_t(index) >= G_Data::Instance().arrSketch.size()) return;
    // The paper is on its way to the store; its bytes come back with the writer's result.
    nReturnNumber_ = number;
    uReturnTicket_ = PaperWriter::Instance().LastTicket(index);
}

void Page_Select_Ctr::resolveReturn() {
    if (nReturnNumber_ == 0 || PlayMgr::AppliedTicket() < uReturnTicket_) return;
    const int index = std::exchange(nReturnNumber_, 0) - 1;
    // The detail view holds the paper the play screen handed over, unchanged until this is
    // resolved (a clear, a removal and closing the view settle the saves first).
    const std::optional<std::vector<uint8_t>> bytes = storedColouring(index);
    if (bytes && nSelectIndex == index && txDetail && txDetail->width() == kPaperW && txDetail->height() == kPaperH) {
        // The stored bytes are the paper's PNG: shrinking the paper is shrinking what they decode to.
        ThumbMaker::Made made;
        made.texture = std::make_unique<cb::Texture>(0, 0);
        made.texture->resize(thumbSize().w, thumbSize().h, clrClearPaper);
        cb::downscaleInto(*txDetail, *made.texture);
        ThumbMaker::Instance().Give(colouringRequest(index, bytes, thumbSize(), true), std::move(made));
    }
    // The grid under the detail view shows it when it comes back.
    Init_PaperList();
}

void Page_Select_Ctr::settleSaves() {
    G_SaveCtr::WaitForWriter();
    resolveReturn();
}

void Page_Select_Ctr::ReturnPage(const cb::Texture& paper, const cb::TexturePtr& line) { openDetail(&paper, line); }

void Page_Select_Ctr::OnClick_PagePrev() {
    readImports();  // the page count as it is now
    if (--nPage <= 0) nPage = nMaxPage;
    CheckPageState();
    click();
}

void Page_Select_Ctr::OnClick_PageNext() {
    readImports();
    if (++nPage > nMaxPage) nPage = 1;
    CheckPageState();
    click();
}

void Page_Select_Ctr::OnClick_Home() {
    closeDetail();
    goSelect_Root->setActive(true);
    click();
}

void Page_Select_Ctr::OnClick_Play() {
    // The loader reads the stored colouring and its history.
    settleSaves();
    if (FadeInOutCtr* fade = G_Data::Instance().scFadeInOut) {
        fade->object().setActive(true);
        fade->SetFadeOut();
    }
    click();
}

void Page_Select_Ctr::OnClick_Bin() {
    goClearBox->setActive(true);
    click();
}

void Page_Select_Ctr::OnClick_ClearCancel() {
    goClearBox->setActive(false);
    click();
}

void Page_Select_Ctr::OnClick_ClearPaper() {
    // A save still under way must not land over the clear.
    settleSaves();
    // The colouring can come back: the clear is a step of the sketch's history, stored with it.
    HistoryCtr::Instance().RecordClear(nSelectIndex);
    // A cleared sketch can be finished and celebrated again.
    FinishMarks::Instance().Forget(nSelectIndex + 1);
    if (nPageBySelIdx >= 0 && nPageBySelIdx < kSlots) goFinished[size_t(nPageBySelIdx)]->setActive(false);
    // The white paper-sized picture is stored; the detail view and the slot's thumbnail show it.
    if (!txDetail) txDetail = std::make_shared<cb::Texture>(0, 0);
    txDetail->resize(kPaperW, kPaperH, clrClearPaper);
    txDetail->upload();
    G_Data::Instance().arrSketch.at(size_t(nSelectIndex)).txbyte = txDetail->encodePng();
    // The white picture is in memory either way; a failed write is reported and written again
    // at the next save of any sketch or the unlocks (one's own picture: at its next save).
    try {
        SketchLibrary::StoreColouring(SketchRef::FromIndex(nSelectIndex));
    } catch (const std::exception& e) {
        cb::Log::error("storing the cleared sketch " + std::to_string(nSelectIndex + 1) + " failed: " + e.what());
        ScreenText::Show(SaveFailedText(e));
    }
    Init_PaperList();
    click();
    goClearBox->setActive(false);
}

void Page_Select_Ctr::OnClick_AddPicture() {
    click();
    cb::PictureSource* source = cb::PictureSource::instance();
    if (source && source->open()) return;
    ScreenText::Show(ScreenText::AddPictureHow());
}

void Page_Select_Ctr::OnClick_Remove() {
    goRemoveBox->setActive(true);
    click();
}

void Page_Select_Ctr::OnClick_RemoveCancel() {
    goRemoveBox->setActive(false);
    click();
}

void Page_Select_Ctr::OnClick_RemoveConfirm() {
    settleSaves();
    click();
    goRemoveBox->setActive(false);
    const int number = nSelectIndex + 1;
    if (!SketchRef::IsOwnNumber(number)) return;
    // The library forgets what the app holds of it too: a later import may take the same number.
    if (!SketchLibrary::Remove(SketchRef::FromNumber(number))) {
        ScreenText::Show(ScreenText::RemoveFailed());
        return;
    }
    ThumbMaker::Instance().Forget(number);
    for (auto& seen : lineShown_)
        if (seen.number == number) seen = {};
    for (auto& seen : shown_)
        if (seen.index == nSelectIndex) seen = {};
    closeDetail();
    goSelect_Root->setActive(true);
    CheckPageState();
}

void Page_Select_Ctr::OnClick_Info() {
    if (SketchRef::IsOwnNumber(nSelectIndex + 1)) return;  // the book tells of the twelve only
    closeDetail();
    goSelect_Info->getComponent<InfoPageCtr>()->SetSelectIndex(nSelectIndex);
    goSelect_Info->setActive(true);
    click();
}

void Page_Select_Ctr::OnClick_Save() {
    click();
    // The detail view holds the colouring and the line art at the paper's size.
    const cb::Sprite* line = ImgSelect_Line->sprite().get();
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
    ReportExport(path);
}

void Page_Select_Ctr::ReportExport(const std::string& path) {
    cb::PictureOutlet* outlet = cb::PictureOutlet::instance();
    if (!outlet) {
        if (cb::Application::platform() == cb::RuntimePlatform::Android) {
            ScreenText::Show(ScreenText::ExportDone());
        } else {
            // The whole folder, as a file manager shows it (the home folder as "~").
            const std::filesystem::path written = std::filesystem::absolute(path).lexically_normal();
            const std::string folder =
                cb::displayPath(written.parent_path().string(), cb::homeFolder(cb::processEnvironment()));
            ScreenText::Show(ScreenText::ExportSavedTo(folder, written.filename().string()));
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
    const SlotContent content = SlotAt(nPage, _nIndex, int(listImport.size()));
    if (content.eKind != SlotContent::Kind::Sketch) return;  // only the book's sketches are locked
    nSelectIndex = content.nIndex;
    nPageBySelIdx = _nIndex;
    // With no rewarded-video controller registered the lock does nothing more.
    if (RewardVideoCtr* video = G_Data::Instance().scRewardVideo) video->Show();
}

void Page_Select_Ctr::ShowUnlockLabel(int _nSlot) {
    cb::SceneObject* slot = goObj[size_t(_nSlot)];
    if (!slot->activeInHierarchy()) return;
    cb::SceneObject& label = slot->addChild("UnlockLabel");
    label.setActive(false);
    label.transform().setSizeDelta({460, 96});
    // The words sit on a white badge: over the line art alone they read as part of the drawing.
    cb::Image& badge = label.addComponent<cb::Image>();
    badge.setSprite(cb::Resources::loadSprite("ui/badge"));
    badge.setRaycastTarget(false);
    cb::Text& text = label.addComponent<cb::Text>();
    text.setFont("fonts/NanumGothicBold");
    text.setFontSize(64);
    text.setColor({0.29f, 0.23f, 0.36f, 1});
    text.setAlignment(cb::TextAnchor::MiddleCenter);
    PointUpAction& rise = label.addComponent<PointUpAction>();
    label.setActive(true);
    rise.Init(Strings::Get(TextId::Unlocked), 120, 700);
}

void Page_Select_Ctr::showWaitingUnlockLabel() {
    if (nUnlockLabelIndex < 0 || cb::ScreenInsets::wholeScreen()) return;
    const int index = std::exchange(nUnlockLabelIndex, -1);
    if (!goSelect_Root->activeInHierarchy()) return;
    const int slot = index % kSlots;
    const SlotContent shown = SlotAt(nPage, slot, int(listImport.size()));
    if (shown.eKind == SlotContent::Kind::Sketch && shown.nIndex == index) ShowUnlockLabel(slot);
}

bool Page_Select_Ctr::FadingToPlay() const {
    const FadeInOutCtr* fade = G_Data::Instance().scFadeInOut;
    return fade && fade->object().activeSelf() && fade->bFadeOut;
}

void Page_Select_Ctr::update() {
    G_Data& data = G_Data::Instance();
    FadeInOutCtr* fade = data.scFadeInOut;
    if (fade && fade->object().activeSelf() && fade->GetEnd()) {
        fade->object().setActive(false);
        Load_SketchPaper* loading = scLoading;
        if (!loading) throw cb::WiringError("Page_Select_Ctr's loading screen is gone");
        loading->object().setActive(true);
        loading->Init_Paper(nSelectIndex + 1);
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
        goLock[size_t(slot)]->setActive(false);
        nUnlockLabelIndex = nSelectIndex;
        data.bAdSuccess = false;
    }
    showWaitingUnlockLabel();
    resolveReturn();

    // While the grid shows, the pages beside it are made ahead, so a slide's first frame takes
    // them instead of decoding; the browser build makes one a frame.
    if (goSelect_Root->activeInHierarchy() && !(fade && fade->object().activeSelf())) {
        if (nAheadPage_ != nPage) {
            nAheadPage_ = nPage;
            wantPage(nPage < nMaxPage ? nPage + 1 : 1);
            wantPage(nPage > 1 ? nPage - 1 : nMaxPage);
        }
    }
    if (ThumbMaker::Instance().Pump()) cb::Engine::get().requestFrame();

    // Back closes a question open over the detail view first (as on the play screen it closes an
    // open popup), then the detail view, and from the grid goes to the title.
    // While the fade to the loading screen runs, the play screen is on its way: back changes
    // nothing under the darkening screen.
    if (cb::Engine::get().input().getKeyDown(cb::Key::Back) && !FadingToPlay()) {
        if (goClearBox->activeInHierarchy()) {
            OnClick_ClearCancel();
        } else if (goRemoveBox->activeInHierarchy()) {
            OnClick_RemoveCancel();
        } else if (scPrint->BoxOpen() && goSelect_Sketch->activeSelf()) {
            scPrint->OnClick_Cancel();
        } else if (goSelect_Sketch->activeSelf()) {
            closeDetail();
            goSelect_Root->setActive(true);
        } else {
            goTitle->setActive(true);
            object().setActive(false);
        }
    }
}
