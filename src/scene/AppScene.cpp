#include "scene/AppScene.h"

#include "core/G_Data.h"
#include "core/TimeCtr.h"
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
    SoundMgr& sound = canvas.addChild("Sound").addComponent<SoundMgr>();

    TitleCtr& title = buildTitleScene(canvas);
    Page_Select_Ctr& select = buildSelectScene(canvas);
    cb::SceneObject& loading = makeNode(canvas, "Loading", {0, 0}, {1920, 1080});
    cb::SceneObject& play = makeNode(canvas, "Play", {0, 0}, {1920, 1080});
    Overlays overlays = buildOverlays(canvas);

    title.goSelect = &select.object();
    title.goLoading = &loading;
    title.goPlay = &play;
    title.scMsgBalloon = overlays.balloon;
    title.scFadeInOut = overlays.fade;
    title.scSoundMgr = &sound;
    title.scRewardVideo = G_Data::Instance().scRewardVideo;
    select.goTitle = &title.object();

    canvas.setActive(true);
    (void)options;
}

}  // namespace scene
