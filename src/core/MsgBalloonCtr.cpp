#include "core/MsgBalloonCtr.h"

#include "core/G_Data.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"

void MsgBalloonCtr::onCreate() {
    txMsg = object().getComponentInChildren<cb::Text>(true);
    object().setActive(false);
}

void MsgBalloonCtr::update() {
    if (!bView) return;
    cb::Engine::get().requestFrame();  // the message hides on time
    nTimeCtr += G_Data::Instance().nElipsedTime;
    if (nTimeCtr >= kShowMs) object().setActive(false);
}

void MsgBalloonCtr::SetMsg(const std::string& _strMsg) {
    if (!txMsg) txMsg = object().getComponentInChildren<cb::Text>(true);
    if (txMsg) txMsg->setText(_strMsg);
    nTimeCtr = 0;
    bView = true;
    object().setActive(true);
}
