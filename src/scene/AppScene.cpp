#include "scene/AppScene.h"

#include "ads/BackupVideoMgr.h"
#include "ads/BannerAdScript.h"
#include "ads/RewardVideoCtr.h"
#include "core/MsgBalloonCtr.h"
#include "core/TimeCtr.h"
#include "paper/Load_SketchPaper.h"
#include "screens/FadeInOutCtr.h"
#include "screens/GalleryExport.h"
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
#include "platform/sim/SimAdNetwork.h"
#include "platform/sim/SimGameServices.h"
#include "platform/sim/SimVideoAdNetwork.h"
#include "store/G_SaveCtr.h"
#include "store/SaveRetryCtr.h"

namespace scene {

namespace {

// The `--sketch N` start: from the title, as its start button would, but straight into the loading
// screen of sketch N; leaving the play screen then shows the detail view of that sketch.
void openSketchAtOnce(TitleCtr& title, Page_Select_Ctr& select, cb::SceneObject& banner, const LoadingScreen& loading,
                      const Overlays& overlays, int sketch) {
    // The stored colourings and locks first, as the start button does.
    G_SaveCtr::Instance().Load_File();
    title.object().setActive(false);
    // The selection screen is made once, out of sight (no banner, no fade), so that it can be
    // pointed at the sketch's page and slot before it is first shown.
    banner.setActive(false);
    select.object().setActive(true);
    select.object().setActive(false);
    banner.setActive(true);
    overlays.fade->object().setActive(false);
    const int index = sketch - 1;
    select.nPage = index / Page_Select_Ctr::kSlots + 1;
    select.nSelectIndex = index;
    select.nPageBySelIdx = index % Page_Select_Ctr::kSlots;

    loading.root->setActive(true);
    loading.loader->Init_Paper(sketch);
}

}  // namespace

void installSimulatedServices() {
    if (!cb::AdNetwork::installed()) cb::AdNetwork::setInstance(std::make_shared<cb::SimAdNetwork>());
    if (!cb::VideoAdNetwork::installed()) cb::VideoAdNetwork::setInstance(std::make_shared<cb::SimVideoAdNetwork>());
    if (!cb::GameServices::instance()) cb::GameServices::setInstance(std::make_shared<cb::SimGameServices>(false));
}

// Screens in drawing order: title, selection, loading, play; then the fade and the balloon over
// them. The title screen hides the other three on creation and wires the shared services.
void buildAppScene(cb::Engine& engine, int, const AppOptions& options) {
    installSimulatedServices();
    cb::SceneObject& canvas = makeCanvas(engine);
    canvas.setActive(false);

    canvas.addComponent<SaveRetryCtr>();
    // What killed exports left behind goes, unless another running app may still be writing it.
    if (G_SaveCtr::Instance().OwnsFolder()) GalleryExport::RemoveLeftovers();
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
    cb::SceneObject& banner = select.object().addChild("Banner");
    banner.addComponent<BannerAdScript>();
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
    if (options.sketch > 0) openSketchAtOnce(title, select, banner, loading, overlays, options.sketch);
}

}  // namespace scene
