#include "scene/AppScene.h"
#include "scene/Accessibility.h"

#include "ads/BackupVideoMgr.h"
#include "ads/BannerAdScript.h"
#include "ads/RewardVideoCtr.h"
#include "core/MsgBalloonCtr.h"
#include "core/TimeCtr.h"
#include "library/ImportedSketches.h"
#include "paper/Load_SketchPaper.h"
#include "paper/OwnSaveRetryCtr.h"
#include "paper/SaveCollector.h"
#include "screens/FadeInOutCtr.h"
#include "screens/GalleryExport.h"
#include "effects/CameraResolution.h"
#include "scene/LoadingScene.h"
#include "scene/Overlays.h"
#include "scene/PictureDrop.h"
#include "scene/PlayScene.h"
#include "scene/SceneKit.h"
#include "scene/SelectScene.h"
#include "scene/TitleScene.h"
#include "screens/Page_Select_Ctr.h"
#include "screens/TitleCtr.h"
#include "sound/SoundMgr.h"
#include "ui/KeyboardFocus.h"
#include "services/sim/SimAdNetwork.h"
#include "services/sim/SimGameServices.h"
#include "services/sim/SimVideoAdNetwork.h"
#include "store/G_SaveCtr.h"
#include "store/SaveRetryCtr.h"

namespace scene {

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
    canvas.addComponent<OwnSaveRetryCtr>();
    canvas.addComponent<SaveCollector>();
    // What killed exports left behind goes, unless another running app may still be writing it.
    if (G_SaveCtr::Instance().OwnsFolder()) {
        GalleryExport::RemoveLeftovers();
        ImportedSketches::RemoveLeftovers(G_SaveCtr::Instance().t_FilePath);
    }
    canvas.addChild("Clock").addComponent<TimeCtr>();
    // The main camera keeps the whole 16:9 picture on any window, with bands.
    canvas.addChild("MainCamera").addComponent<CameraResolution>();
    SoundMgr& sound = canvas.addChild("Sound").addComponent<SoundMgr>();
    cb::SceneObject& ads = canvas.addChild("Ads");
    RewardVideoCtr& video = ads.addComponent<RewardVideoCtr>();
    video.scBackupVideo = &ads.addComponent<BackupVideoMgr>();

    TitleCtr& title = buildTitleScene(canvas);
    Page_Select_Ctr::Links selectLinks;
    Page_Select_Ctr& select = buildSelectScene(canvas, selectLinks);
    // Adverts: a banner across the top while the selection screen is up.
    cb::SceneObject& banner = select.object().addChild("Banner");
    banner.addComponent<BannerAdScript>();
    LoadingScreen loading;
    PlayScreen play = buildPlayScreen(canvas, &select.object());
    loading = buildLoadingScreen(canvas, play.playMgr);
    // The loading screen draws over the play screen it hands over to.
    loading.root->setAsLastSibling();
    // The import's progress bar draws over every screen, under the fade and the balloon.
    const ImportProgress importProgress = buildImportProgress(canvas);
    Overlays overlays = buildOverlays(canvas);

    title.Wire({.goSelect = &select.object(),
                .goLoading = loading.root,
                .goPlay = play.root,
                .scMsgBalloon = overlays.balloon,
                .scFadeInOut = overlays.fade,
                .scSoundMgr = &sound,
                .scRewardVideo = &video});
    selectLinks.goTitle = &title.object();
    selectLinks.scLoading = loading.loader;
    select.Wire(selectLinks);

    // The keyboard's focus ring, drawn over everything (over an advert too).
    engine.createObject("FocusRing").addComponent<cb::KeyboardFocus>();
    // What a screen reader says: the buttons' and the screens' names, the balloon's messages.
    nameScreens(canvas);
    canvas.setActive(true);
    // A picture dropped on the window opens as a sketch of one's own.
    PictureDropCtr& drop = canvas.addComponent<PictureDropCtr>();
    drop.title = &title;
    drop.select = &select;
    drop.banner = &banner;
    drop.loading = loading;
    drop.play = play;
    drop.fade = &overlays.fade->object();
    drop.progress = importProgress;
    // The `--sketch N` start: from the title, as its start button would, but straight into the
    // loading screen of sketch N; leaving the play screen then shows the detail view of that sketch.
    if (options.sketch > 0) openSketchNow(title, select, banner, loading, &overlays.fade->object(), options.sketch);
}

}  // namespace scene
