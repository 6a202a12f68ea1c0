#include "scene/SelectScene.h"

#include <string>

#include "effects/Action_ObjAppear.h"
#include "effects/ButtonDownSubImgPos.h"
#include "effects/ImgScaleConverter.h"
#include "effects/PopupOpenAction.h"
#include "scene/InfoBookScene.h"
#include "platform/TopInsetFit.h"
#include "scene/SceneKit.h"
#include "screens/InfoPageCtr.h"
#include "screens/Page_Select_Ctr.h"
#include "core/ScreenText.h"

namespace scene {
namespace {

const cb::Color kInk{0.29f, 0.23f, 0.36f, 1};

// Card centres of the 3 x 2 grid.
cb::Vec2 slotPosition(int s) { return {-560.0f + 560.0f * float(s % 3), s < 3 ? 228.0f : -152.0f}; }

void buildGrid(cb::SceneObject& select, Page_Select_Ctr& ctr) {
    Page_Select_Ctr* c = &ctr;
    // The grid keeps clear of a banner across the top of the screen: heading and all move below it.
    cb::SceneObject& area = makeNode(select, "SelectArea", {0, 0}, {1920, 1080});
    area.addComponent<cb::TopInsetFit>();
    cb::SceneObject& root = makeNode(area, "SelectRoot", {0, 0}, {1920, 1080});
    ctr.goSelect_Root = &root;

    cb::Text& heading = makeText(root, "SelectHeading", ScreenText::Pick("어떤 그림을 색칠할까요?", "Which picture shall we colour?"),
                                 {0, 470}, {1400, 90}, 56, kInk);
    heading.setFont("fonts/NanumGothicBold");

    for (int s = 0; s < Page_Select_Ctr::kSlots; ++s) {
        const std::string n = std::to_string(s);
        // The slot's own image is a steady, invisible hit area, so a tap lands while the card still
        // pops in (SlotPop). Image widgets in hierarchy order: the hit area, the thumbnail, the line
        // art, then the card on top, whose rounded window trims the square thumbnail's corners.
        cb::Button& slot = makeButton(root, "Slot" + n, "", slotPosition(s), {520, 350},
                                      [c, s] { c->OnClick_SelectObj(s); });
        slot.object().getComponent<cb::Image>()->setColor({1, 1, 1, 0});
        cb::SceneObject& pop = makeNode(slot.object(), "SlotPop" + n, {0, 0}, {520, 350});
        pop.addComponent<Action_ObjAppear>(1, 300);
        makeImage(pop, "Thumb" + n, "", {0, 0}, {484, 313}).setRaycastTarget(false);
        makeImage(pop, "Line" + n, "", {0, 0}, {484, 313}).setRaycastTarget(false);
        cb::Image& rim = makeImage(pop, "Rim" + n, "select/slot_frame", {0, 0}, {520, 350});
        rim.setRaycastTarget(false);
        slot.setTargetGraphic(&rim);
        ctr.goObj[size_t(s)] = &slot.object();

        // The lock veils the whole card and takes the press in the slot's place; its veil keeps its
        // full size from the first frame so no press slips through to the slot. The icon pops in
        // with the card, breathes, and dips while pressed.
        cb::Button& lock = makeButton(slot.object(), "Lock" + n, "", {0, 0}, {484, 313},
                                      [c, s] { c->OnClick_SketchOpenAD(s); });
        lock.object().getComponent<cb::Image>()->setColor({1, 0.98f, 0.95f, 0.55f});
        cb::SceneObject& lockPop = makeNode(lock.object(), "LockPop" + n, {0, 0}, {150, 150});
        lockPop.addComponent<Action_ObjAppear>(1, 300);
        cb::Image& lockIcon = makeImage(lockPop, "LockIcon" + n, "select/lock", {0, 0}, {150, 150});
        lockIcon.setRaycastTarget(false);
        lockIcon.object().addComponent<ImgScaleConverter>(0, 0.004f, 1.08f, 0.96f);
        lock.object().addComponent<ButtonDownSubImgPos>(12.0f);
        ctr.goLock[size_t(s)] = &lock.object();
    }

    makePressButton(root, "PagePrev", "ui/btn_prev", {-230, -432}, {130, 130}, [c] { c->OnClick_PagePrev(); });
    makePressButton(root, "PageNext", "ui/btn_next", {230, -432}, {130, 130}, [c] { c->OnClick_PageNext(); });
    cb::Image& badge = makeImage(root, "PageBadge", "select/page_badge", {0, -432}, {240, 90});
    badge.setRaycastTarget(false);
    cb::Text& page = makeText(badge.object(), "PageText", "1 / 2", {0, 2}, {220, 80}, 50, kInk);
    page.setFont("fonts/NanumGothicBold");
    ctr.txPage = &page;
    // Each showing of the grid, and each return to it, gives the page a short swell.
    root.addComponent<PopupOpenAction>(true);
}

void buildClearBox(cb::SceneObject& detail, Page_Select_Ctr& ctr) {
    Page_Select_Ctr* c = &ctr;
    cb::SceneObject& box = makeNode(detail, "SelectClearBox", {170, 0}, {1920, 1080});
    ctr.goClearBox = &box;
    // The veil keeps presses from reaching the detail view while the question is open.
    makeImage(box, "ClearVeil", "", {0, 0}, {1920, 1080}, {0.18f, 0.14f, 0.24f, 0.5f});
    // The question pops up; the veil and the answers keep still, so a quick tap always lands.
    makeImage(box, "ClearPanel", ScreenText::IsKorean() ? "menu/popup/box_clear_kr" : "menu/popup/box_clear_en",
              {0, 20}, {900, 520})
        .object()
        .addComponent<PopupOpenAction>();
    makePressButton(box, "ClearConfirm", "ui/btn_yes", {-150, -110}, {150, 150}, [c] { c->OnClick_ClearPaper(); });
    makePressButton(box, "ClearCancel", "ui/btn_no", {150, -110}, {150, 150}, [c] { c->OnClick_ClearCancel(); });
    box.setActive(false);
}

void buildDetail(cb::SceneObject& select, Page_Select_Ctr& ctr) {
    Page_Select_Ctr* c = &ctr;
    cb::SceneObject& detail = makeNode(select, "SelectSketch", {-170, 0}, {1920, 1080});
    ctr.goSelect_Sketch = &detail;

    makeImage(detail, "DetailFrame", "select/detail_frame", {0, 0}, {1340, 880}).setRaycastTarget(false);
    cb::Image& paper = makeImage(detail, "DetailPaper", "", {0, 0}, {1290, 833});
    paper.setRaycastTarget(false);
    ctr.ImgSelect_Sketch = &paper;
    cb::Image& line = makeImage(detail, "DetailLine", "", {0, 0}, {1290, 833});
    line.setRaycastTarget(false);
    ctr.ImgSelect_Line = &line;
    makeImage(detail, "DetailRim", "select/detail_frame", {0, 0}, {1340, 880}).setRaycastTarget(false);

    const float x = 820;
    makePressButton(detail, "DetailHome", "ui/btn_home", {x, 360}, {150, 150}, [c] { c->OnClick_Home(); });
    makePressButton(detail, "DetailPlay", "ui/btn_play", {x, 180}, {150, 150}, [c] { c->OnClick_Play(); });
    cb::Button& bin = makeButton(detail, "DetailBin", "ui/btn_bin", {x, 0}, {150, 150}, [c] { c->OnClick_Bin(); });
    cb::Image& caption = makeImage(bin.object(), "BinText", "menu/bin/txt_bin_en", {0, -88}, {176, 56});
    caption.setRaycastTarget(false);
    ctr.ImgBinText = &caption;
    bin.object().addComponent<ButtonDownSubImgPos>(12.0f);
    makePressButton(detail, "DetailInfo", "ui/btn_info", {x, -195}, {150, 150}, [c] { c->OnClick_Info(); });
    makePressButton(detail, "DetailSave", "ui/btn_save", {x, -370}, {150, 150}, [c] { c->OnClick_Save(); });

    detail.addComponent<PopupOpenAction>(true);
    buildClearBox(detail, ctr);
    detail.setActive(false);
}

}  // namespace

Page_Select_Ctr& buildSelectScene(cb::SceneObject& canvas) {
    cb::SceneObject& select = makeNode(canvas, "Select", {0, 0}, {1920, 1080});
    Page_Select_Ctr& ctr = select.addComponent<Page_Select_Ctr>();

    makeImage(select, "SelectBg", "select/bg", {0, 0}, {1920, 1080});
    buildGrid(select, ctr);
    buildDetail(select, ctr);
    InfoPageCtr& book = buildInfoBook(select);
    book.goSelect_Root = ctr.goSelect_Root;
    ctr.goSelect_Info = &book.object();
    return ctr;
}

}  // namespace scene
