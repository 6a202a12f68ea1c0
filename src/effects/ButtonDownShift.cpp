#include "effects/ButtonDownShift.h"

#include "ui/Button.h"
#include "engine/PointerRelay.h"
#include "engine/SceneObject.h"

void ButtonDownShift::Bind(cb::Button& button, cb::Transform& moved) {
    bt = &button;
    moved_ = &moved;
    vStdPos = moved.localPosition();
    cb::PointerRelay* relay = getComponent<cb::PointerRelay>();
    if (!relay) relay = &object().addComponent<cb::PointerRelay>();
    relay->add(cb::PointerRelay::Type::Down, [this](const cb::PointerEvent& e) { OnClickDown(e); });
    relay->add(cb::PointerRelay::Type::Up, [this](const cb::PointerEvent& e) { OnClickUp(e); });
}

void ButtonDownShift::OnClickDown(const cb::PointerEvent&) {
    if (!bt->interactable()) return;
    // Measured from the resting place, so a repeated press doesn't lower the child further.
    moved_->setLocalPosition({vStdPos.x, vStdPos.y - fDownSizeY, vStdPos.z});
}

void ButtonDownShift::OnClickUp(const cb::PointerEvent&) { moved_->setLocalPosition(vStdPos); }

void ButtonDownShift::update() {
    // Brings the child back up when the button is disabled while held.
    if (!bt->interactable()) moved_->setLocalPosition(vStdPos);
}
