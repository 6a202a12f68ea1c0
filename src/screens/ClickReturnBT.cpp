#include "screens/ClickReturnBT.h"

#include "os/Application.h"
#include "engine/Engine.h"

void ClickReturnBT::CheckExit() {
    if (!cb::Engine::get().input().getKeyDown(cb::Key::Back)) return;
    const cb::DateTime now = cb::DateTime::now();
    const double since = now.millisecondsSince(dExitClickTime);
    dExitClickTime = now;
    if (since <= kDoublePressMs) cb::Application::loadScene(1);
}

void ClickReturnBT::onPointerUp(const cb::PointerEvent&) { cb::Application::loadScene(1); }
