#include "scene/AppScene.h"

#include "ads/BackupVideoMgr.h"
#include "ads/BannerAdScript.h"
#include "ads/RewardVideoCtr.h"
#include "core/TimeCtr.h"
#include "effects/CameraResolution.h"
#include "scene/LoadingScene.h"
#include "scene/Overlays.h"
#include "scene/PlayScene.h"
#include "scene/SceneKit.h"
#include "scene/SelectScene.h"
#include "scene/TitleScene.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "sound/SoundMgr.h"

namespace scene {

// Screens in drawing order: title, selection, loading, play; then the fade and the balloon over
// them. The title screen hides the other three on creation and wires the shared services.
void buildAppScene(cb::Engine& engine, int, const AppOptions& options) {
    if (options.sketch > 0) {
        buildPlayShortcut(engine, options.sketch);
        return;
    }
    cb::SceneObject& canvas = makeCanvas(engine);
    canvas.setActive(false);

    canvas.addChild("Clock").addComponent<TimeCtr>();
    // The main camera keeps the whole 16:9 picture on any window, with bands.
    canvas.addChild("MainCamera").addComponent<CameraResolution>();
    SoundMgr& sound = canvas.addChild("Sound").addComponent<SoundMgr>();
    cb::SceneObject& ads = canvas.addChild("Ads");
    RewardVideoCtr& video = ads.addComponent<RewardVideoCtr>();
    video.scBackupVideo = &ads.addComponent<BackupVideoMgr>();

    TitleCtr& title = buildTitleScene(canvas);
    Page_Select_Ctr& select = buildSelectScene(canvas);
    // Adverts: a banner across the top while the selection screen is up.
    select.object().addChild("Banner").addComponent<BannerAdScript>();
    LoadingScreen loading;
    PlayScreen play = buildPlayScreen(canvas, &select.object());
    loading = buildLoadingScreen(canvas, play.playMgr);
    // The loading screen draws over the play screen it hands over to.
    loading.root->setAsLastSibling();
    Overlays overlays = buildOverlays(canvas);

    title.goSelect = &select.object();
    title.goLoading = loading.root;
    title.goPlay = play.root;
    title.scMsgBalloon = overlays.balloon;
    title.scFadeInOut = overlays.fade;
    title.scSoundMgr = &sound;
    title.scRewardVideo = &video;
    select.goTitle = &title.object();
    select.scLoading = loading.loader;

    canvas.setActive(true);
}

}  // namespace scene
