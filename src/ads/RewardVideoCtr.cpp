#include "ads/RewardVideoCtr.h"

#include "ads/BackupVideoMgr.h"
#include "core/G_Data.h"
#include "core/Strings.h"
#include "services/AdSettings.h"
#include "engine/Engine.h"
#include "core/MsgBalloonCtr.h"

const char* RewardVideoCtr::NoAdMessage() { return Strings::Get(TextId::NoAdvert); }

void RewardVideoCtr::onCreate() {
    str_rw = cb::AdSettings::current().rewardedUnitId;
    rwAd = cb::AdNetwork::instance().createRewardedAd(str_rw);
    Handle(rwAd);
    Load(rwAd);
}

// The advert objects belong to this component, and a network drops the events of an advert that
// is gone, so the handlers never outlive the component they call.
void RewardVideoCtr::Handle(const std::shared_ptr<cb::RewardedAd>& videoAd) {
    videoAd->onAdLoaded += [this] { HandleOnAdLoaded(); };
    videoAd->onAdFailedToShow += [this](const cb::AdError& e) { HandleOnAdFailedToShow(e); };
    videoAd->onAdOpening += [this] { HandleOnAdOpening(); };
    videoAd->onAdClosed += [this] { HandleOnAdClosed(); };
    videoAd->onUserEarnedReward += [this](const cb::Reward& r) { HandleOnUserEarnedReward(r); };
}

void RewardVideoCtr::Load(const std::shared_ptr<cb::RewardedAd>& videoAd) {
    videoAd->loadAd(cb::AdRequest::Builder().build());
}

std::shared_ptr<cb::RewardedAd> RewardVideoCtr::ReloadAd(const std::shared_ptr<cb::RewardedAd>&,
                                                         const std::string& videoID) {
    auto ad = cb::AdNetwork::instance().createRewardedAd(videoID);
    Handle(ad);
    Load(ad);
    return ad;
}

void RewardVideoCtr::Show() { cb::Engine::get().startRoutine(ShowRewardAd(), this); }

cb::Routine RewardVideoCtr::ShowRewardAd() {
    if (rwAd && rwAd->isLoaded()) {
        rwAd->show();
        co_return;
    }
    if (scBackupVideo) scBackupVideo->ShowRewarded();
    // The routine resumes a frame later, when rwAd may have been replaced, so the pointer is read
    // and tested again.
    co_await cb::NextFrame{};
    if (rwAd) rwAd->show();
}

void RewardVideoCtr::HandleOnAdLoaded() {}

void RewardVideoCtr::HandleOnAdFailedToShow(const cb::AdError&) {
    // The slot reads as null when no balloon exists, and the message is then dropped.
    if (MsgBalloonCtr* balloon = G_Data::Instance().scMsgBalloon) balloon->SetMsg(NoAdMessage());
}

void RewardVideoCtr::HandleOnAdOpening() {}

void RewardVideoCtr::HandleOnAdClosed() { rwAd = ReloadAd(rwAd, str_rw); }

void RewardVideoCtr::HandleOnUserEarnedReward(const cb::Reward&) { G_Data::Instance().bAdSuccess = true; }
