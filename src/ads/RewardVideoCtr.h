#pragma once
// Keeps one rewarded advert of the first network loaded and shows it when the user asks to unlock
// a sketch. With no advert ready it turns to the second network (BackupVideoMgr). A reward sets
// G_Data.bAdSuccess; the selection screen turns that into an unlocked sketch.
#include <memory>
#include <string>

#include "services/AdNetwork.h"
#include "engine/Component.h"
#include "engine/Routine.h"

class BackupVideoMgr;

class RewardVideoCtr : public cb::Component {
public:
    BackupVideoMgr* scBackupVideo = nullptr;
    std::shared_ptr<cb::RewardedAd> rwAd;
    std::string str_rw;

    void onCreate() override;

    // Subscribes this component's five handlers to the advert's events.
    void Handle(const std::shared_ptr<cb::RewardedAd>& videoAd);
    // Loads the advert with a new, empty request.
    void Load(const std::shared_ptr<cb::RewardedAd>& videoAd);
    // A new advert for `videoID`, subscribed and loading; the one passed in is dropped.
    std::shared_ptr<cb::RewardedAd> ReloadAd(const std::shared_ptr<cb::RewardedAd>& videoAd,
                                             const std::string& videoID);
    // Starts a run of ShowRewardAd.
    void Show();
    cb::Routine ShowRewardAd();

    void HandleOnAdLoaded();
    void HandleOnAdFailedToShow(const cb::AdError& error);
    void HandleOnAdOpening();
    void HandleOnAdClosed();
    void HandleOnUserEarnedReward(const cb::Reward& reward);

    // The "no advert" message in the device language.
    static const char* NoAdMessage();
};
