#include "core/Strings.h"
#include "scene/TitleScene.h"

#include "core/G_Data.h"
#include "effects/Action_ObjAppear.h"
#include "effects/Action_ObjLoop_UpDown.h"
#include "effects/ButtonDownSubImgPos.h"
#include "effects/SpeakBubbleMgr.h"
#include "scene/SceneKit.h"
#include "scene/TitleGreeting.h"
#include "core/ScreenText.h"
#include "screens/TitleCtr.h"

namespace scene {

TitleCtr& buildTitleScene(cb::SceneObject& canvas) {
    // The bubbles size their text by the app's language.
    G_Data::Instance().eLanguage = ScreenText::IsKorean() ? G_Def::LANGUAGE::KOREAN : G_Def::LANGUAGE::ENGLISH;

    cb::SceneObject& title = makeNode(canvas, "Title", {0, 0}, {1920, 1080});
    TitleCtr& ctr = title.addComponent<TitleCtr>();

    makeImage(title, "TitleBg", "title/bg", {0, 0}, {1920, 1080});
    // The lettering drops in onto its holder, which marks where it rests.
    cb::SceneObject& logoHolder = makeNode(title, "TitleLogoHolder", {0, 215}, {1200, 300});
    cb::Image& logo = makeImage(logoHolder, "TitleLogo", "title/logo", {0, 0}, {1200, 300});
    logo.object().addComponent<Action_ObjAppear>(2, 450);

    cb::Text& tagline = makeText(title, "TitleTagline", Strings::Get(TextId::TitleHeading), {0, 40}, {1400, 80}, 48,
                                 {0.33f, 0.27f, 0.42f, 1});
    tagline.setFont("fonts/NanumGothicBold");

    // The start button: a steady, invisible hit area, so a tap lands while the art still pops in
    // (StartPop) and bobs (StartBob); the art itself is the icon that dips while pressed.
    TitleCtr* c = &ctr;
    cb::Button& start = makeButton(title, "StartButton", "", {0, -170}, {460, 170}, [c] { c->OnClick_Start(); });
    start.object().getComponent<cb::Image>()->setColor({1, 1, 1, 0});
    cb::SceneObject& pop = makeNode(start.object(), "StartPop", {0, 0}, {460, 170});
    pop.addComponent<Action_ObjAppear>(1, 400);
    cb::SceneObject& bob = makeNode(pop, "StartBob", {0, 0}, {460, 170});
    bob.addComponent<Action_ObjLoop_UpDown>(12.0f, 1200);
    cb::Image& art = makeImage(bob, "StartArt", ScreenText::IsKorean() ? "title/btn_start_kr" : "title/btn_start_en",
                               {0, 0}, {460, 170});
    art.setRaycastTarget(false);
    start.setTargetGraphic(&art);
    start.object().addComponent<ButtonDownSubImgPos>(12.0f);

    // The greeting bubble, drawn over the title.
    cb::SceneObject& bubbleObj = makeNode(title, "TitleBubble", {0, 0}, {600, 300});
    auto& greeting = bubbleObj.addComponent<TitleGreeting>();
    greeting.bubble = &bubbleObj.addComponent<SpeakBubbleMgr>();
    return ctr;
}

}  // namespace scene
