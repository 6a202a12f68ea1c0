// Wiring once: a screen handed its references without one of them refuses them, naming the one
// missing, and a screen created without ever being wired stops the start instead of running with
// dead buttons. Each screen's table leaves out every one of its references in turn, starting from
// the references the running app was built with.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ads/RewardVideoCtr.h"
#include "core/MsgBalloonCtr.h"
#include "engine/Wiring.h"
#include "menus/Play_MenuCtr.h"
#include "menus/Play_MenuPaletteBox.h"
#include "menus/Play_MenuPopupCtr.h"
#include "paper/Load_SketchPaper.h"
#include "paper/PlayFinishCtr.h"
#include "paper/PlayMgr.h"
#include "paper/PlaySpotFinder.h"
#include "screens/AppTestSupport.h"
#include "screens/DetailPrintCtr.h"
#include "screens/DetailReplayCtr.h"
#include "screens/FadeInOutCtr.h"
#include "screens/InfoPageCtr.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "sound/SoundMgr.h"

namespace {

// One reference left out: its name as the error says it, and how to take it out of a Links.
template <class Links>
struct Drop {
    std::string name;
    std::function<void(Links&)> clear;
};
#define CB_DROP(field)                             \
    {                                              \
#field, [](auto& l) { l.field = nullptr; } \
    }

class Wiring : public apptest::AppFixture {
protected:
    // `what` run on a fresh, inactive object throws a WiringError naming `owner` and `missing`.
    void expectRefused(const std::function<void(cb::SceneObject&)>& what, const std::string& owner,
                       const std::string& missing) {
        cb::SceneObject& o = engine().createObject("Unwired");
        o.setActive(false);
        try {
            what(o);
            ADD_FAILURE() << owner << " took references without " << missing;
        } catch (const cb::WiringError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(owner), std::string::npos) << m;
            EXPECT_NE(m.find(missing), std::string::npos) << m;
        }
    }

    // The app's own references are taken (no error), and each of `drops` left out is refused.
    template <class Ctr>
    void expectEachRefused(const typename Ctr::Links& full, const std::string& owner,
                           const std::vector<Drop<typename Ctr::Links>>& drops) {
        cb::SceneObject& whole = engine().createObject("Wired");
        whole.setActive(false);
        EXPECT_NO_THROW(whole.addComponent<Ctr>().Wire(full)) << owner;
        for (const auto& drop : drops) {
            SCOPED_TRACE(owner + " without " + drop.name);
            expectRefused(
                [&](cb::SceneObject& o) {
                    typename Ctr::Links l = full;
                    drop.clear(l);
                    o.addComponent<Ctr>().Wire(l);
                },
                owner, drop.name);
        }
    }

    // A component never wired: its object's activation throws, naming the references.
    template <class Ctr>
    void expectCreationRefused(const std::string& owner, const std::string& missing) {
        expectRefused(
            [](cb::SceneObject& o) {
                o.addComponent<Ctr>();
                o.setActive(true);
            },
            owner, missing);
    }
};

// Each entry of a row of references (goLock[0], goLock[1], ...) left out in turn.
template <class Links, class T, size_t N>
void addRow(std::vector<Drop<Links>>& drops, const std::string& name, std::array<T*, N> Links::*row) {
    for (size_t i = 0; i < N; ++i)
        drops.push_back({name + "[" + std::to_string(i) + "]", [row, i](Links& l) { (l.*row)[i] = nullptr; }});
}

// The references each controller was handed by the running app's scene builder (its Links) are
// the full set each table starts from.
TEST_F(Wiring, TitleAndInfoBookRefuseEachMissingReference) {
    cb::SceneObject& bare = engine().createObject("NoSelect");
    expectEachRefused<TitleCtr>(title(), "TitleCtr",
                                {CB_DROP(goSelect),
                                 CB_DROP(goLoading),
                                 CB_DROP(goPlay),
                                 CB_DROP(scMsgBalloon),
                                 CB_DROP(scFadeInOut),
                                 CB_DROP(scSoundMgr),
                                 CB_DROP(scRewardVideo),
                                 {"goSelect without its Page_Select_Ctr", [&bare](auto& l) { l.goSelect = &bare; }}});
    expectEachRefused<InfoPageCtr>(
        ctr<InfoPageCtr>("InfoBook"), "InfoPageCtr",
        {CB_DROP(goSelect_Root), CB_DROP(goPagePoint), CB_DROP(ImgPageView), CB_DROP(goPrev), CB_DROP(goNext)});
}

TEST_F(Wiring, SelectionScreenRefusesEachMissingReference) {
    std::vector<Drop<Page_Select_Ctr::Links>> drops{
        CB_DROP(goTitle),          CB_DROP(goSelect_Root), CB_DROP(goSelect_Sketch), CB_DROP(goSelect_Info),
        CB_DROP(txPage),           CB_DROP(scLoading),     CB_DROP(ImgBinText),      CB_DROP(ImgSelect_Line),
        CB_DROP(ImgSelect_Sketch), CB_DROP(goClearBox),    CB_DROP(goAddPicture),    CB_DROP(goDetailInfo),
        CB_DROP(goDetailRemove),   CB_DROP(goRemoveBox),   CB_DROP(scPrint)};
    // The rows of the six slots, each entry by its place.
    addRow(drops, "goObj", &Page_Select_Ctr::Links::goObj);
    addRow(drops, "goLock", &Page_Select_Ctr::Links::goLock);
    addRow(drops, "goFinished", &Page_Select_Ctr::Links::goFinished);
    // The info button's object without the book on it is a slip too.
    cb::SceneObject& bare = engine().createObject("NoBook");
    drops.push_back({"goSelect_Info without its InfoPageCtr", [&bare](auto& l) { l.goSelect_Info = &bare; }});
    expectEachRefused<Page_Select_Ctr>(select(), "Page_Select_Ctr", drops);
}

TEST_F(Wiring, DetailViewsControllersRefuseEachMissingReference) {
    expectEachRefused<DetailReplayCtr>(
        ctr<DetailReplayCtr>("SelectSketch"), "DetailReplayCtr",
        {CB_DROP(scSelect), CB_DROP(goStopVeil), CB_DROP(goReplayButton), CB_DROP(goSaveReplayButton),
         CB_DROP(goSaveProgress), CB_DROP(imgSaveProgressFill)});
    expectEachRefused<DetailPrintCtr>(ctr<DetailPrintCtr>("SelectSketch"), "DetailPrintCtr",
                                      {CB_DROP(scSelect), CB_DROP(goPrintBox), CB_DROP(ImgPagePreview),
                                       CB_DROP(ImgColouringPaper), CB_DROP(ImgColouringLine)});
}

TEST_F(Wiring, PlayScreensControllersRefuseEachMissingReference) {
    expectEachRefused<Play_MenuPopupCtr>(
        ctr<Play_MenuPopupCtr>("Popup"), "Play_MenuPopupCtr",
        {CB_DROP(goToolsBox), CB_DROP(goPaletteBox), CB_DROP(goZoomCtr), CB_DROP(goClearBox)});
    expectEachRefused<Play_MenuPaletteBox>(
        ctr<Play_MenuPaletteBox>("PaletteBox"), "Play_MenuPaletteBox",
        {CB_DROP(goType01), CB_DROP(goType02), CB_DROP(goColorRing), CB_DROP(goPatternRing)});
    std::vector<Drop<Play_MenuCtr::Links>> menuDrops{
        CB_DROP(scPlayMgr),  CB_DROP(scPopup),    CB_DROP(scPaletteBox), CB_DROP(ImgTool), CB_DROP(ImtColor),
        CB_DROP(ImgBinText), CB_DROP(goToolMark), CB_DROP(btUndo),       CB_DROP(btRedo),  CB_DROP(scSpotFinder)};
    addRow(menuDrops, "arrToolIcon", &Play_MenuCtr::Links::arrToolIcon);
    expectEachRefused<Play_MenuCtr>(ctr<Play_MenuCtr>("Menu"), "Play_MenuCtr", menuDrops);
    // The canvas also refuses a selection screen that cannot take it home.
    cb::SceneObject& bare = engine().createObject("NoReturn");
    expectEachRefused<PlayMgr>(ctr<PlayMgr>("PlayScreen"), "PlayMgr",
                               {CB_DROP(goSelectMenu),
                                CB_DROP(scPaletteBox),
                                CB_DROP(scPopups),
                                CB_DROP(riPaper),
                                CB_DROP(riLine),
                                {"goSelectMenu without its PlayReturn", [&bare](auto& l) { l.goSelectMenu = &bare; }}});
    expectEachRefused<PlayFinishCtr>(ctr<PlayFinishCtr>("Confetti"), "PlayFinishCtr",
                                     {CB_DROP(scPlayMgr), CB_DROP(scSpotFinder)});
    expectEachRefused<Load_SketchPaper>(ctr<Load_SketchPaper>("LoadingScreen"), "Load_SketchPaper",
                                        {CB_DROP(ImgBG), CB_DROP(ImgProgress), CB_DROP(scPlayMgr)});
    expectEachRefused<PlaySpotFinder>(
        ctr<PlaySpotFinder>("PlayScreen"), "PlaySpotFinder",
        {CB_DROP(scPlayMgr), CB_DROP(riSpots), CB_DROP(goBadge), CB_DROP(imgBadgeBack), CB_DROP(txCount)});
}

TEST_F(Wiring, AScreenNeverWiredStopsAtItsCreation) {
    expectCreationRefused<TitleCtr>("TitleCtr", "goSelect, goLoading, goPlay");
    expectCreationRefused<InfoPageCtr>("InfoPageCtr", "goSelect_Root");
    expectCreationRefused<Page_Select_Ctr>("Page_Select_Ctr", "goTitle, goSelect_Root");
    expectCreationRefused<DetailReplayCtr>("DetailReplayCtr", "scSelect, goStopVeil");
    expectCreationRefused<DetailPrintCtr>("DetailPrintCtr", "scSelect, goPrintBox");
    expectCreationRefused<Play_MenuPopupCtr>("Play_MenuPopupCtr", "goToolsBox, goPaletteBox");
    expectCreationRefused<Play_MenuPaletteBox>("Play_MenuPaletteBox", "goType01, goType02");
    expectCreationRefused<PlaySpotFinder>("PlaySpotFinder", "scPlayMgr, riSpots");
    expectCreationRefused<Play_MenuCtr>("Play_MenuCtr", "scPlayMgr, scPopup");
    expectCreationRefused<PlayFinishCtr>("PlayFinishCtr", "scPlayMgr, scSpotFinder");
    expectCreationRefused<PlayMgr>("PlayMgr", "goSelectMenu, scPaletteBox, scPopups, riPaper, riLine");
    expectCreationRefused<Load_SketchPaper>("Load_SketchPaper", "ImgBG, ImgProgress, scPlayMgr");
}

}  // namespace
