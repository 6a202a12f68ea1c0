#include "scene/InfoBookScene.h"

#include "effects/PopupOpenAction.h"
#include "menus/Menu_PressScale.h"
#include "scene/SceneKit.h"
#include "screens/InfoPageCtr.h"

namespace scene {
namespace {

// A round button with its icon painted in: it gives way a little while held.
void roundButton(cb::SceneObject& parent, const std::string& name, const std::string& sprite, cb::Vec2 pos,
                 cb::Button::Handler onClick) {
    makeButton(parent, name, sprite, pos, {130, 130}, std::move(onClick)).object().addComponent<Menu_PressScale>();
}

}  // namespace

InfoPageCtr& buildInfoBook(cb::SceneObject& parent) {
    cb::SceneObject& book = makeNode(parent, "InfoBook", {0, 0}, {1920, 1080});
    book.setActive(false);
    InfoPageCtr& ctr = book.addComponent<InfoPageCtr>();
    InfoPageCtr* c = &ctr;

    // A veil over the selection screen that also keeps presses from reaching it.
    makeImage(book, "InfoVeil", "", {0, 0}, {1920, 1080}, {0.18f, 0.14f, 0.24f, 0.55f});
    // The page pops up on each opening; the buttons keep still, so a quick tap always lands.
    cb::Image& page = makeImage(book, "InfoPage", "", {0, 40}, {1600, 900});
    page.setRaycastTarget(false);
    page.object().addComponent<PopupOpenAction>();
    ctr.ImgPageView = &page;
    // The container itself carries no image: only the points are listed and replaced.
    ctr.goPagePoint = &makeNode(book, "InfoPoints", {0, -465}, {600, 60});

    roundButton(book, "InfoPrev", "ui/btn_prev", {-872, 40}, [c] { c->OnClick_Prev(); });
    roundButton(book, "InfoNext", "ui/btn_next", {872, 40}, [c] { c->OnClick_Next(); });
    roundButton(book, "InfoHome", "ui/btn_home", {860, 455}, [c] { c->OnClick_Home(); });
    return ctr;
}

}  // namespace scene
