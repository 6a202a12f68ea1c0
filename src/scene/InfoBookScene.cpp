#include "scene/InfoBookScene.h"

#include "effects/PopupOpenAction.h"
#include "ui/TopInsetFit.h"
#include "scene/SceneKit.h"
#include "screens/InfoPageCtr.h"

namespace scene {

InfoPageCtr& buildInfoBook(cb::SceneObject& parent, cb::SceneObject& selectRoot) {
    cb::SceneObject& book = makeNode(parent, "InfoBook", {0, 0}, {1920, 1080});
    book.setActive(false);
    InfoPageCtr& ctr = book.addComponent<InfoPageCtr>();
    InfoPageCtr* c = &ctr;

    // A veil over the selection screen that also keeps presses from reaching it.
    makeImage(book, "InfoVeil", "", {0, 0}, {1920, 1080}, {0.18f, 0.14f, 0.24f, 0.55f});
    // The book keeps clear of a banner across the top of the screen.
    cb::SceneObject& area = makeNode(book, "InfoArea", {0, 0}, {1920, 1080});
    area.addComponent<cb::TopInsetFit>();
    // The page pops up on each opening; the buttons keep still, so a quick tap always lands.
    cb::Image& page = makeImage(area, "InfoPage", "", {0, 40}, {1600, 900});
    page.setRaycastTarget(false);
    page.object().addComponent<PopupOpenAction>();
    // The container itself carries no image: only the points are listed and replaced.
    cb::SceneObject& points = makeNode(area, "InfoPoints", {0, -465}, {600, 60});
    cb::SceneObject& prev = makeTouchButton(area, "InfoPrev", "ui/btn_prev", {-872, 40}, {150, 150}, {130, 130}, [c] {
                                c->OnClick_Prev();
                            }).object();
    cb::SceneObject& next = makeTouchButton(area, "InfoNext", "ui/btn_next", {872, 40}, {150, 150}, {130, 130}, [c] {
                                c->OnClick_Next();
                            }).object();
    makeTouchButton(area, "InfoHome", "ui/btn_home", {860, 455}, {150, 150}, {130, 130}, [c] { c->OnClick_Home(); });
    ctr.Wire(
        {.goSelect_Root = &selectRoot, .goPagePoint = &points, .ImgPageView = &page, .goPrev = &prev, .goNext = &next});
    return ctr;
}

}  // namespace scene
