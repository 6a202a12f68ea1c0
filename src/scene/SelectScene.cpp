#include "core/Strings.h"
#include "scene/SelectScene.h"

#include <string>

#include "effects/Action_ObjAppear.h"
#include "effects/ButtonDownSubImgPos.h"
#include "effects/ImgScaleConverter.h"
#include "effects/PopupOpenAction.h"
#include "scene/InfoBookScene.h"
#include "ui/TopInsetFit.h"
#include "scene/SceneKit.h"
#include "screens/DetailPrintCtr.h"
#include "screens/DetailReplayCtr.h"
#include "screens/InfoPageCtr.h"
#include "screens/Page_Select_Ctr.h"
#include "core/ScreenText.h"

namespace scene {
namespace {

const cb::Color kInk{0.29f, 0.23f, 0.36f, 1};

// Card centres of the 3 x 2 grid.
cb::Vec2 slotPosition(int s) { return {-560.0f + 560.0f * float(s % 3), s < 3 ? 228.0f : -152.0f}; }

void buildGrid(cb::SceneObject& select, Page_Select_Ctr& ctr, Page_Select_Ctr::Links& links) {
    Page_Select_Ctr* c = &ctr;
    // The grid keeps clear of a banner across the top of the screen: heading and all move below it.
    cb::SceneObject& area = makeNode(select, "SelectArea", {0, 0}, {1920, 1080});
    area.addComponent<cb::TopInsetFit>();
    cb::SceneObject& root = makeNode(area, "SelectRoot", {0, 0}, {1920, 1080});
    links.goSelect_Root = &root;

    cb::Text& heading =
        makeText(root, "SelectHeading", Strings::Get(TextId::SelectHeading), {0, 470}, {1400, 90}, 56, kInk);
    heading.setFont("fonts/NanumGothicBold");

    for (int s = 0; s < Page_Select_Ctr::kSlots; ++s) {
        const std::string n = std::to_string(s);
        // The slot's own image is a steady, invisible hit area, so a tap lands while the card still
        // pops in (SlotPop). Image widgets in hierarchy order: the hit area, the thumbnail, the line
        // art, then the card on top, whose rounded window trims the square thumbnail's corners.
        cb::Button& slot =
            makeButton(root, "Slot" + n, "", slotPosition(s), {520, 350}, [c, s] { c->OnClick_SelectObj(s); });
        slot.object().getComponent<cb::Image>()->setColor({1, 1, 1, 0});
        cb::SceneObject& pop = makeNode(slot.object(), "SlotPop" + n, {0, 0}, {520, 350});
        pop.addComponent<Action_ObjAppear>(1, 300);
        makeImage(pop, "Thumb" + n, "", {0, 0}, {484, 313}).setRaycastTarget(false);
        makeImage(pop, "Line" + n, "", {0, 0}, {484, 313}).setRaycastTarget(false);
        cb::Image& rim = makeImage(pop, "Rim" + n, "select/slot_frame", {0, 0}, {520, 350});
        rim.setRaycastTarget(false);
        slot.setTargetGraphic(&rim);
        links.goObj[size_t(s)] = &slot.object();
        // A finished colouring's star, on the card's top right corner.
        cb::Image& finished = makeImage(pop, "Finished" + n, "select/finished", {212, 128}, {88, 88});
        finished.setRaycastTarget(false);
        links.goFinished[size_t(s)] = &finished.object();

        // The lock veils the whole card and takes the press in the slot's place; its veil keeps its
        // full size from the first frame so no press slips through to the slot. The icon pops in
        // with the card, breathes, and dips while pressed.
        cb::Button& lock =
            makeButton(slot.object(), "Lock" + n, "", {0, 0}, {484, 313}, [c, s] { c->OnClick_SketchOpenAD(s); });
        lock.object().getComponent<cb::Image>()->setColor({1, 0.98f, 0.95f, 0.55f});
        cb::SceneObject& lockPop = makeNode(lock.object(), "LockPop" + n, {0, 0}, {150, 150});
        lockPop.addComponent<Action_ObjAppear>(1, 300);
        cb::Image& lockIcon = makeImage(lockPop, "LockIcon" + n, "select/lock", {0, 0}, {150, 150});
        lockIcon.setRaycastTarget(false);
        lockIcon.object().addComponent<ImgScaleConverter>(0, 0.004f, 1.08f, 0.96f);
        lock.object().addComponent<ButtonDownSubImgPos>(12.0f);
        links.goLock[size_t(s)] = &lock.object();
    }

    // The "add a picture" card, laid by the controller on the slot after the last picture of one's
    // own; like a slot, a steady invisible hit area under the card that pops in.
    cb::Button& add = makeButton(root, "AddPicture", "", slotPosition(0), {520, 350}, [c] { c->OnClick_AddPicture(); });
    add.object().getComponent<cb::Image>()->setColor({1, 1, 1, 0});
    cb::SceneObject& addPop = makeNode(add.object(), "AddPop", {0, 0}, {520, 350});
    addPop.addComponent<Action_ObjAppear>(1, 300);
    cb::Image& card =
        makeImage(addPop, "AddCard", ScreenText::IsKorean() ? "select/add_kr" : "select/add_en", {0, 0}, {520, 350});
    card.setRaycastTarget(false);
    add.setTargetGraphic(&card);
    links.goAddPicture = &add.object();
    add.object().setActive(false);

    // The arrows' touch rectangles (150) are larger than their pictures: 49 CSS pixels on a phone
    // with the banner's strip kept, 30 units below the cards.
    makeTouchButton(root, "PagePrev", "ui/btn_prev", {-230, -432}, {150, 150}, {130, 130},
                    [c] { c->OnClick_PagePrev(); });
    makeTouchButton(root, "PageNext", "ui/btn_next", {230, -432}, {150, 150}, {130, 130},
                    [c] { c->OnClick_PageNext(); });
    cb::Image& badge = makeImage(root, "PageBadge", "select/page_badge", {0, -432}, {240, 90});
    badge.setRaycastTarget(false);
    cb::Text& page = makeText(badge.object(), "PageText", "1 / 2", {0, 2}, {220, 80}, 50, kInk);
    page.setFont("fonts/NanumGothicBold");
    links.txPage = &page;
    // Each showing of the grid, and each return to it, gives the page a short swell.
    root.addComponent<PopupOpenAction>(true);
}

// A question over the detail view ("Select<Name>Box" with "<Name>Veil", "<Name>Panel",
// "<Name>Confirm", "<Name>Cancel"), closed at the start.
cb::SceneObject& buildQuestionBox(cb::SceneObject& detail, const std::string& name, const std::string& panel,
                                  cb::Button::Handler yes, cb::Button::Handler no) {
    cb::SceneObject& box = makeNode(detail, "Select" + name + "Box", {170, 0}, {1920, 1080});
    // The veil keeps presses from reaching the detail view while the question is open.
    makeImage(box, name + "Veil", "", {0, 0}, {1920, 1080}, {0.18f, 0.14f, 0.24f, 0.5f});
    // The question pops up; the veil and the answers keep still, so a quick tap always lands.
    makeImage(box, name + "Panel", panel + (ScreenText::IsKorean() ? "_kr" : "_en"), {0, 20}, {900, 520})
        .object()
        .addComponent<PopupOpenAction>();
    makePressButton(box, name + "Confirm", "ui/btn_yes", {-150, -110}, {150, 150}, std::move(yes));
    makePressButton(box, name + "Cancel", "ui/btn_no", {150, -110}, {150, 150}, std::move(no));
    box.setActive(false);
    return box;
}

void buildClearBox(cb::SceneObject& detail, Page_Select_Ctr& ctr, Page_Select_Ctr::Links& links) {
    Page_Select_Ctr* c = &ctr;
    links.goClearBox = &buildQuestionBox(
        detail, "Clear", "menu/popup/box_clear", [c] { c->OnClick_ClearPaper(); }, [c] { c->OnClick_ClearCancel(); });
    links.goRemoveBox = &buildQuestionBox(
        detail, "Remove", "menu/popup/box_remove", [c] { c->OnClick_RemoveConfirm(); },
        [c] { c->OnClick_RemoveCancel(); });
}

// "Watch again" and "Save replay": labelled buttons along the picture's lower left edge, and the veil that takes
// the tap stopping the replay, over the whole view while it runs.
void buildReplay(cb::SceneObject& detail, Page_Select_Ctr& ctr) {
    DetailReplayCtr& replay = detail.addComponent<DetailReplayCtr>();
    DetailReplayCtr::Links links{.scSelect = &ctr};
    DetailReplayCtr* r = &replay;
    cb::Button& watch =
        makePressButton(detail, "DetailReplay", "ui/badge", {-455, -330}, {340, 150}, [r] { r->OnClick_Replay(); });
    cb::Text& label =
        makeText(watch.object(), "ReplayText", Strings::Get(TextId::ReplayWatch), {0, 2}, {320, 120}, 52, kInk);
    label.setFont("fonts/NanumGothicBold");
    label.setRaycastTarget(false);
    links.goReplayButton = &watch.object();
    cb::Button& save = makePressButton(detail, "DetailSaveReplay", "ui/badge", {-70, -330}, {360, 150},
                                       [r] { r->OnClick_SaveReplay(); });
    cb::Text& saveLabel =
        makeText(save.object(), "SaveReplayText", Strings::Get(TextId::ReplaySave), {0, 2}, {340, 120}, 52, kInk);
    saveLabel.setFont("fonts/NanumGothicBold");
    saveLabel.setRaycastTarget(false);
    links.goSaveReplayButton = &save.object();
    cb::Button& veil = makeButton(detail, "ReplayStop", "", {170, 0}, {1920, 1080}, [r] { r->OnClick_Stop(); });
    veil.object().getComponent<cb::Image>()->setColor({1, 1, 1, 0});
    links.goStopVeil = &veil.object();
    veil.object().setActive(false);

    // While the replay is saved: the view dimmed under a panel with a progress bar, in the look of
    // the import's; a tap anywhere stops the saving.
    cb::Button& progress =
        makeButton(detail, "SaveReplayProgress", "", {170, 0}, {1920, 1080}, [r] { r->OnClick_CancelSave(); });
    progress.object().getComponent<cb::Image>()->setColor({0, 0, 0, 0.45f});
    // The balloon's picture is slightly see-through; two of it make a panel the view does not show through.
    makeImage(progress.object(), "SaveReplayBacking", "ui/balloon", {0, 0}, {1100, 330}).setRaycastTarget(false);
    makeImage(progress.object(), "SaveReplayPanel", "ui/balloon", {0, 0}, {1100, 330}).setRaycastTarget(false);
    cb::Text& saving = makeText(progress.object(), "SaveReplayProgressText", Strings::Get(TextId::ReplaySaving),
                                {0, 60}, {1000, 90}, 48, cb::Color::white());
    saving.setFont("fonts/NanumGothicBold");
    saving.setRaycastTarget(false);
    makeImage(progress.object(), "SaveReplayFrame", "ui/progress_bg", {0, -60}, {900, 70}).setRaycastTarget(false);
    cb::Image& fill = makeImage(progress.object(), "SaveReplayFill", "ui/progress_fill", {0, -60}, {880, 50});
    fill.setRaycastTarget(false);
    fill.setType(cb::Image::Type::Filled);
    fill.setFillMethod(cb::Image::FillMethod::Horizontal);
    fill.setFillAmount(0);
    links.goSaveProgress = &progress.object();
    links.imgSaveProgressFill = &fill;
    progress.object().setActive(false);
    replay.Wire(links);
}

// "Print" on the picture's lower right edge, under the replay's veil while a replay runs.
DetailPrintCtr& buildPrintButton(cb::SceneObject& detail, Page_Select_Ctr::Links& links) {
    DetailPrintCtr& print = detail.addComponent<DetailPrintCtr>();
    links.scPrint = &print;
    DetailPrintCtr* p = &print;
    cb::Button& button =
        makePressButton(detail, "DetailPrint", "ui/badge", {440, -330}, {300, 150}, [p] { p->OnClick_Print(); });
    cb::Text& label =
        makeText(button.object(), "PrintText", Strings::Get(TextId::PrintButton), {0, 2}, {280, 120}, 52, kInk);
    label.setFont("fonts/NanumGothicBold");
    label.setRaycastTarget(false);
    return print;
}

// The print choice over the whole view: the page to colour or the colouring, each a card with
// its preview and its name; the veil around and the close button take it away.
void buildPrintBox(cb::SceneObject& detail, Page_Select_Ctr& ctr, DetailPrintCtr& print) {
    DetailPrintCtr* p = &print;
    DetailPrintCtr::Links links{.scSelect = &ctr};
    cb::SceneObject& box = makeNode(detail, "SelectPrintBox", {170, 0}, {1920, 1080});
    cb::Button& veil = makeButton(box, "PrintVeil", "", {0, 0}, {1920, 1080}, [p] { p->OnClick_Cancel(); });
    veil.object().getComponent<cb::Image>()->setColor({0.18f, 0.14f, 0.24f, 0.5f});
    cb::SceneObject& panel = makeNode(box, "PrintPanel", {0, 0}, {1920, 1080});
    panel.addComponent<PopupOpenAction>();
    makeImage(panel, "PrintPanelArt", "menu/popup/box_zoom", {0, 0}, {1360, 700}).setRaycastTarget(false);
    cb::Text& title = makeText(panel, "PrintTitle", Strings::Get(TextId::PrintTitle), {0, 236}, {900, 70}, 50, kInk);
    title.setFont("fonts/NanumGothicBold");
    title.setRaycastTarget(false);
    struct Choice {
        const char* name;
        PrintKind kind;
        float x;
        TextId text;
    };
    for (const Choice& c : {Choice{"PrintPage", PrintKind::Page, -280, TextId::PrintPage},
                            Choice{"PrintColouring", PrintKind::Colouring, 280, TextId::PrintColouring}}) {
        const PrintKind kind = c.kind;
        cb::Button& card =
            makeButton(panel, c.name, "", {c.x, -30}, {460, 360}, [p, kind] { p->OnClick_Choose(kind); });
        card.object().getComponent<cb::Image>()->setColor({0.93f, 0.9f, 0.97f, 1});
        // The preview: white paper, then what the choice prints on it.
        makeImage(card.object(), std::string(c.name) + "Sheet", "", {0, 34}, {430, 278}).setRaycastTarget(false);
        cb::Image& under = makeImage(card.object(), std::string(c.name) + "Paper", "", {0, 34}, {430, 278});
        under.setRaycastTarget(false);
        cb::Image& line = makeImage(card.object(), std::string(c.name) + "Line", "", {0, 34}, {430, 278});
        line.setRaycastTarget(false);
        if (kind == PrintKind::Page) {
            under.object().setActive(false);
            links.ImgPagePreview = &line;
        } else {
            links.ImgColouringPaper = &under;
            links.ImgColouringLine = &line;
        }
        cb::Text& label =
            makeText(card.object(), std::string(c.name) + "Text", Strings::Get(c.text), {0, -142}, {450, 64}, 42, kInk);
        label.setFont("fonts/NanumGothicBold");
        label.setRaycastTarget(false);
    }
    makePressButton(panel, "PrintClose", "ui/btn_close", {600, 265}, {150, 150}, [p] { p->OnClick_Cancel(); });
    links.goPrintBox = &box;
    box.setActive(false);
    print.Wire(links);
}

void buildDetail(cb::SceneObject& select, Page_Select_Ctr& ctr, Page_Select_Ctr::Links& links) {
    Page_Select_Ctr* c = &ctr;
    cb::SceneObject& detail = makeNode(select, "SelectSketch", {-170, 0}, {1920, 1080});
    links.goSelect_Sketch = &detail;

    makeImage(detail, "DetailFrame", "select/detail_frame", {0, 0}, {1340, 880}).setRaycastTarget(false);
    cb::Image& paper = makeImage(detail, "DetailPaper", "", {0, 0}, {1290, 833});
    paper.setRaycastTarget(false);
    links.ImgSelect_Sketch = &paper;
    cb::Image& line = makeImage(detail, "DetailLine", "", {0, 0}, {1290, 833});
    line.setRaycastTarget(false);
    links.ImgSelect_Line = &line;
    makeImage(detail, "DetailRim", "select/detail_frame", {0, 0}, {1340, 880}).setRaycastTarget(false);

    const float x = 820;
    makePressButton(detail, "DetailHome", "ui/btn_home", {x, 360}, {150, 150}, [c] { c->OnClick_Home(); });
    makePressButton(detail, "DetailPlay", "ui/btn_play", {x, 180}, {150, 150}, [c] { c->OnClick_Play(); });
    cb::Button& bin = makeButton(detail, "DetailBin", "ui/btn_bin", {x, 0}, {150, 150}, [c] { c->OnClick_Bin(); });
    cb::Image& caption = makeImage(bin.object(), "BinText", "menu/bin/txt_bin_en", {0, -88}, {176, 56});
    caption.setRaycastTarget(false);
    links.ImgBinText = &caption;
    bin.object().addComponent<ButtonDownSubImgPos>(12.0f);
    links.goDetailInfo = &makePressButton(detail, "DetailInfo", "ui/btn_info", {x, -195}, {150, 150}, [c] {
                              c->OnClick_Info();
                          }).object();
    // One's own picture has no info book: the remove button takes the info button's place.
    cb::Button& remove =
        makeButton(detail, "DetailRemove", "ui/btn_remove", {x, -190}, {150, 150}, [c] { c->OnClick_Remove(); });
    cb::Image& removeCaption =
        makeImage(remove.object(), "RemoveText",
                  ScreenText::IsKorean() ? "menu/bin/txt_remove_kr" : "menu/bin/txt_remove_en", {0, -78}, {150, 48});
    removeCaption.setRaycastTarget(false);
    remove.object().addComponent<ButtonDownSubImgPos>(12.0f);
    links.goDetailRemove = &remove.object();
    remove.object().setActive(false);
    makePressButton(detail, "DetailSave", "ui/btn_save", {x, -370}, {150, 150}, [c] { c->OnClick_Save(); });

    DetailPrintCtr& print = buildPrintButton(detail, links);
    buildReplay(detail, ctr);
    detail.addComponent<PopupOpenAction>(true);
    buildClearBox(detail, ctr, links);
    buildPrintBox(detail, ctr, print);
    detail.setActive(false);
}

}  // namespace

Page_Select_Ctr& buildSelectScene(cb::SceneObject& canvas, Page_Select_Ctr::Links& links) {
    cb::SceneObject& select = makeNode(canvas, "Select", {0, 0}, {1920, 1080});
    Page_Select_Ctr& ctr = select.addComponent<Page_Select_Ctr>();

    makeImage(select, "SelectBg", "select/bg", {0, 0}, {1920, 1080});
    buildGrid(select, ctr, links);
    buildDetail(select, ctr, links);
    InfoPageCtr& book = buildInfoBook(select, *links.goSelect_Root);
    links.goSelect_Info = &book.object();
    return ctr;
}

}  // namespace scene
