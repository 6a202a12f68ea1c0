#pragma once
// The title screen: wires the shared services on creation, starts the fade to the selection
// screen, and quits the app after the back-key sequence (arm, warn, quit; each press within
// 500 ms of frame time of the previous one).
#include <cstdint>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

class MsgBalloonCtr;
class FadeInOutCtr;
class SoundMgr;
class RewardVideoCtr;

// What the scene builder hands the title screen, all of it required.
struct TitleLinks {
    cb::SceneObject* goSelect = nullptr;
    cb::SceneObject* goLoading = nullptr;
    cb::SceneObject* goPlay = nullptr;
    cb::Ref<MsgBalloonCtr> scMsgBalloon;
    cb::Ref<FadeInOutCtr> scFadeInOut;
    cb::Ref<SoundMgr> scSoundMgr;
    cb::Ref<RewardVideoCtr> scRewardVideo;
};

class TitleCtr : public cb::Component, public TitleLinks {
public:
    static constexpr int64_t kQuitWindowMs = 500;

    int64_t nQuitTime = 0;
    int nQuitClickCount = 0;

    using Links = TitleLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a title that was never wired).
    void Wire(const Links& links);

    void onCreate() override;
    void update() override;

    // Registers the shared balloon, fade, sound manager and rewarded-video controller in G_Data.
    void Load();
    void OnClick_Start();
};
