#include "scene/TitleScene.h"

#include "scene/SceneKit.h"
#include "screens/ScreenText.h"
#include "screens/TitleCtr.h"

namespace scene {

TitleCtr& buildTitleScene(cb::SceneObject& canvas) {
    cb::SceneObject& title = makeNode(canvas, "Title", {0, 0}, {1920, 1080});
    TitleCtr& ctr = title.addComponent<TitleCtr>();

    makeImage(title, "TitleBg", "title/bg", {0, 0}, {1920, 1080});
    makeImage(title, "TitleLogo", "title/logo", {0, 215}, {1200, 300});
    cb::Text& tagline = makeText(title, "TitleTagline",
                                 ScreenText::Pick("색칠하고 싶은 그림을 골라 보세요", "Pick a picture and colour it in"),
                                 {0, 40}, {1400, 80}, 48, {0.33f, 0.27f, 0.42f, 1});
    tagline.setFont("fonts/NanumGothicBold");
    TitleCtr* c = &ctr;
    makeButton(title, "StartButton", ScreenText::IsKorean() ? "title/btn_start_kr" : "title/btn_start_en",
               {0, -170}, {460, 170}, [c] { c->OnClick_Start(); });
    return ctr;
}

}  // namespace scene
