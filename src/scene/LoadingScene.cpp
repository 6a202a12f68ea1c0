#include "scene/LoadingScene.h"

#include "core/Strings.h"
#include "paper/Load_SketchPaper.h"
#include "scene/SceneKit.h"

namespace scene {

LoadingScreen buildLoadingScreen(cb::SceneObject& canvas, PlayMgr* playMgr) {
    cb::SceneObject& root = makeNode(canvas, "LoadingScreen", {0, 0}, {1920, 1080});
    root.setActive(false);

    cb::Image& bg = makeImage(root, "LoadingBG", "", {0, 0}, {1920, 1080});

    makeText(root, "LoadingText", Strings::Get(TextId::LoadingPicture), {0, -300}, {1200, 90}, 56,
             {0.18f, 0.36f, 0.3f, 1});
    makeImage(root, "ProgressFrame", "ui/progress_bg", {0, -400}, {900, 70});
    cb::Image& fill = makeImage(root, "ProgressFill", "ui/progress_fill", {0, -400}, {880, 50});
    fill.setType(cb::Image::Type::Filled);
    fill.setFillMethod(cb::Image::FillMethod::Horizontal);
    fill.setFillAmount(0);

    auto& loader = root.addComponent<Load_SketchPaper>();
    loader.Wire({.ImgBG = &bg, .ImgProgress = &fill, .scPlayMgr = playMgr});
    return {&root, &loader};
}

}  // namespace scene
