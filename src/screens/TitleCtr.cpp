#include "screens/TitleCtr.h"

#include "ads/G_Interstitial_Pg.h"
#include "ads/RewardVideoCtr.h"
#include "core/G_Data.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "engine/Wiring.h"
#include "screens/FadeInOutCtr.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/ThumbMaker.h"
#include "core/MsgBalloonCtr.h"
#include "core/ScreenText.h"
#include "sound/SoundMgr.h"
#include "store/G_SaveCtr.h"
#include "store/G_SaveData.h"

namespace {

void check(const TitleCtr& t) {
    cb::requireWired("TitleCtr", {{"goSelect", t.goSelect},
                                  {"goLoading", t.goLoading},
                                  {"goPlay", t.goPlay},
                                  {"scMsgBalloon", t.scMsgBalloon.get()},
                                  {"scFadeInOut", t.scFadeInOut.get()},
                                  {"scSoundMgr", t.scSoundMgr.get()},
                                  {"scRewardVideo", t.scRewardVideo.get()}});
    // Start has the selection screen's thumbnails made ahead.
    if (!t.goSelect->getComponent<Page_Select_Ctr>())
        throw cb::WiringError("TitleCtr was handed a goSelect without its Page_Select_Ctr");
}

}  // namespace

void TitleCtr::Wire(const Links& links) {
    static_cast<Links&>(*this) = links;
    check(*this);
}

void TitleCtr::onCreate() {
    check(*this);
    goSelect->setActive(false);
    goLoading->setActive(false);
    goPlay->setActive(false);
    G_Interstitial_Pg::Instance().Init();
    nQuitTime = 0;
    nQuitClickCount = 0;
    Load();
}

void TitleCtr::Load() {
    G_Data& data = G_Data::Instance();
    data.scMsgBalloon = scMsgBalloon;
    data.scFadeInOut = scFadeInOut;
    data.scSoundMgr = scSoundMgr;
    data.scRewardVideo = scRewardVideo;
}

void TitleCtr::OnClick_Start() {
    G_SaveCtr::Instance().Load_File();
    // The selection screen's thumbnails are made while the fade runs.
    goSelect->getComponent<Page_Select_Ctr>()->ReadAhead();
    G_Data& data = G_Data::Instance();
    if (data.scFadeInOut) data.scFadeInOut->SetFadeOut();
    if (data.scSoundMgr) data.scSoundMgr->PlaySound(SoundMgr::SOUND_LIST::BT_STARTGAME, false);
}

void TitleCtr::update() {
    if (ThumbMaker::Instance().Pump()) cb::Engine::get().requestFrame();
    G_Data& data = G_Data::Instance();
    FadeInOutCtr* fade = data.scFadeInOut;
    if (fade && fade->object().activeSelf()) {
        if (fade->GetEnd()) {
            fade->object().setActive(false);
            object().setActive(false);
            goSelect->setActive(true);
            return;
        }
        // The title is being left for the selection screen: a back press neither counts toward
        // quitting nor acts.
        if (fade->bFadeOut) return;
    }

    // Between back presses the quit window is timed.
    if (nQuitClickCount > 0 && nQuitTime <= kQuitWindowMs) cb::Engine::get().requestFrame();
    nQuitTime += data.nElipsedTime;
    if (!cb::Engine::get().input().getKeyDown(cb::Key::Back)) return;
    if (nQuitTime > kQuitWindowMs) {
        nQuitTime = 0;
        nQuitClickCount = 1;
        return;
    }
    const int old = nQuitClickCount++;
    if (old == 2) {
        cb::Application::quit();
    } else if (old == 1) {
        G_SaveData::Instance().SaveData();
        if (data.scMsgBalloon) data.scMsgBalloon->SetMsg(ScreenText::ExitWarning());
    }
    nQuitTime = 0;
}
