#include "effects/ButtonDownTextPos.h"

#include <stdexcept>

#include "platform/Button.h"
#include "platform/PointerRelay.h"
#include "platform/SceneObject.h"
#include "platform/Text.h"

void ButtonDownTextPos::onCreate() {
    bt = getComponent<cb::Button>();
    tx = object().getComponentInChildren<cb::Text>();
    if (!bt || !tx)
        throw std::logic_error("ButtonDownTextPos on \"" + object().path() + "\" needs a button and a caption text");
    vStdPos = tx->transform().localPosition();
    cb::PointerRelay* relay = getComponent<cb::PointerRelay>();
    if (!relay) relay = &object().addComponent<cb::PointerRelay>();
    relay->add(cb::PointerRelay::Type::Down, [this](const cb::PointerEvent& e) { OnClickDown(e); });
    relay->add(cb::PointerRelay::Type::Up, [this](const cb::PointerEvent& e) { OnClickUp(e); });
}

void ButtonDownTextPos::OnClickDown(const cb::PointerEvent&) {
    if (!bt->interactable()) return;
    tx->transform().setLocalPosition({vStdPos.x, vStdPos.y - fDownSizeY, vStdPos.z});
}

void ButtonDownTextPos::OnClickUp(const cb::PointerEvent&) { tx->transform().setLocalPosition(vStdPos); }

void ButtonDownTextPos::update() {
    if (!bt->interactable()) tx->transform().setLocalPosition(vStdPos);
}
