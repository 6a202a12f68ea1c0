#include "screens/InfoPageCtr.h"

#include <vector>

#include "core/G_Data.h"
#include "render/Resources.h"
#include "engine/Wiring.h"
#include "core/ScreenText.h"
#include "sound/SoundMgr.h"

// Both numbers count from 1: sketch 12, page 1 gives "book/0012/en_01". The zero before the page
// is fixed, so the names fit pages 1 to 9.
std::string InfoPageCtr::PagePath(int n, int page) {
    std::string path = "book/00";
    if (n <= 9) path += "0";
    path += std::to_string(n) + "/" + (ScreenText::IsKorean() ? "kr_0" : "en_0") + std::to_string(page);
    return path;
}

namespace {

void check(const InfoPageCtr& b) {
    cb::requireWired("InfoPageCtr", {{"goSelect_Root", b.goSelect_Root},
                                     {"goPagePoint", b.goPagePoint},
                                     {"ImgPageView", b.ImgPageView},
                                     {"goPrev", b.goPrev},
                                     {"goNext", b.goNext}});
}

}  // namespace

void InfoPageCtr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void InfoPageCtr::onCreate() {
    check(*this);
    nDef_InfoSubPage.fill(1);
}

void InfoPageCtr::onEnable() {
    // The container carries no image itself, so only the points go. Points of an earlier
    // opening are renamed as they go, so a lookup in this frame finds only the new ones.
    std::vector<cb::Image*> old;
    goPagePoint->getComponentsInChildren<cb::Image>(old);
    for (cb::Image* img : old) {
        if (&img->object() == goPagePoint) continue;
        img->object().setName("PointGone");
        img->object().setActive(false);
        img->object().destroy();
    }
    const int index = (nSelectIndex >= 0 && nSelectIndex < int(nDef_InfoSubPage.size())) ? nSelectIndex : 0;
    nMaxSubPage = nDef_InfoSubPage[size_t(index)];
    if (nMaxSubPage < 1) nMaxSubPage = 1;
    for (int i = 0; i < nMaxSubPage; ++i) {
        cb::SceneObject& point = goPagePoint->addChild("Point");
        cb::Image& img = point.addComponent<cb::Image>();
        img.setSprite(cb::Resources::loadSprite(i == 0 ? kPointOn : kPointOff));
        img.setRaycastTarget(false);
        img.setNativeSize();
        point.transform().setLocalPosition({kPointSpacing * i - 60.0f * (nMaxSubPage - 1), 0, 0});
    }
    // A book of one page has nothing to turn to: no arrows that do nothing.
    goPrev->setActive(nMaxSubPage > 1);
    goNext->setActive(nMaxSubPage > 1);
    nPage = 1;
    SetPageView(1);
}

void InfoPageCtr::SetPageView(int _nPage) {
    ImgPageView->setSprite(cb::Resources::loadSprite(PagePath(nSelectIndex + 1, _nPage)));
}

void InfoPageCtr::ChangePagePoint() {
    std::vector<cb::Image*> points;
    goPagePoint->getComponentsInChildren<cb::Image>(points);
    for (int i = 0; i < nMaxSubPage && i < int(points.size()); ++i)
        points[size_t(i)]->setSprite(cb::Resources::loadSprite(nPage == i + 1 ? kPointOn : kPointOff));
}

void InfoPageCtr::click() {
    if (SoundMgr* s = G_Data::Instance().scSoundMgr) s->PlaySound(SoundMgr::SOUND_LIST::BT_CLICK, false);
}

void InfoPageCtr::OnClick_Prev() {
    if (--nPage <= 0) nPage = nMaxSubPage;
    SetPageView(nPage);
    ChangePagePoint();
    click();
}

void InfoPageCtr::OnClick_Next() {
    if (++nPage > nMaxSubPage) nPage = 1;
    SetPageView(nPage);
    ChangePagePoint();
    click();
}

void InfoPageCtr::OnClick_Home() {
    goSelect_Root->setActive(true);
    object().setActive(false);
    click();
}
