#include "effects/ButtonDownSubImgPos.h"

#include <stdexcept>
#include <vector>

#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/PointerRelay.h"
#include "platform/SceneObject.h"

void ButtonDownSubImgPos::onCreate() {
    bt = getComponent<cb::Button>();
    std::vector<cb::Image*> imgs;
    object().getComponentsInChildren<cb::Image>(imgs);
    if (!bt || imgs.size() < 2)
        throw std::logic_error("ButtonDownSubImgPos on \"" + object().path() +
                               "\" needs a button and an icon image below the button's own image");
    SubImg = imgs[1];
    vStdPos = SubImg->transform().localPosition();
    cb::PointerRelay* relay = getComponent<cb::PointerRelay>();
    if (!relay) relay = &object().addComponent<cb::PointerRelay>();
    relay->add(cb::PointerRelay::Type::Down, [this](const cb::PointerEvent& e) { OnClickDown(e); });
    relay->add(cb::PointerRelay::Type::Up, [this](const cb::PointerEvent& e) { OnClickUp(e); });
}

void ButtonDownSubImgPos::OnClickDown(const cb::PointerEvent&) {
    if (!bt->interactable()) return;
    SubImg->transform().setLocalPosition({vStdPos.x, vStdPos.y - fDownSizeY, vStdPos.z});
}

void ButtonDownSubImgPos::OnClickUp(const cb::PointerEvent&) { SubImg->transform().setLocalPosition(vStdPos); }

void ButtonDownSubImgPos::SetSTDPos(cb::Vec3 _vPos) { vStdPos = _vPos; }

void ButtonDownSubImgPos::update() {
    if (!bt->interactable()) SubImg->transform().setLocalPosition(vStdPos);
}
