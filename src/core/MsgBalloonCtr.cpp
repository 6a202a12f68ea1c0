#include "core/MsgBalloonCtr.h"

#include <algorithm>
#include <cmath>

#include "core/G_Data.h"
#include "engine/Backend.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "render/Resources.h"
#include "engine/SceneObject.h"

void MsgBalloonCtr::onCreate() {
    txMsg = object().getComponentInChildren<cb::Text>(true);
    oneLineSize_ = object().transform().sizeDelta();
    if (auto* art = object().getComponent<cb::Image>()) oneLineArt_ = art->sprite();
    object().setActive(false);
}

void MsgBalloonCtr::update() {
    if (!bView) return;
    cb::Engine::get().requestFrame();  // the message hides on time
    // A window made larger or smaller sets the text again, perhaps in other lines.
    if (cb::Engine::get().camera().pixelsPerUnit() != fittedAt_) fitLines();
    nTimeCtr += G_Data::Instance().nElipsedTime;
    if (nTimeCtr >= kShowMs) object().setActive(false);
}

void MsgBalloonCtr::SetMsg(const std::string& _strMsg) {
    if (!txMsg) txMsg = object().getComponentInChildren<cb::Text>(true);
    if (txMsg) txMsg->setText(_strMsg);
    nTimeCtr = 0;
    bView = true;
    fitLines();
    object().setActive(true);
}

void MsgBalloonCtr::fitLines() {
    cb::Engine& engine = cb::Engine::get();
    fittedAt_ = engine.camera().pixelsPerUnit();
    lines_ = 1;
    if (txMsg && !txMsg->text().empty()) {
        // Measured as the text command will be drawn: its font at the camera's pixel size and
        // wrapped at its box's width, against one line of the same font (the balloon's own pop-up
        // scale left out: it is the size at rest that counts).
        const cb::SceneObject* canvas = object().parent();
        const cb::Vec3 scale = canvas ? canvas->transform().lossyScale() : cb::Vec3{1, 1, 1};
        const float sx = std::fabs(scale.x) * fittedAt_.x, sy = std::fabs(scale.y) * fittedAt_.y;
        const int px = std::max(1, int(std::lround(txMsg->fontSize() * sy)));
        const int wrap = txMsg->wrap() ? std::max(1, int(txMsg->transform().localRect().w * sx)) : 0;
        try {
            const std::string file = cb::Resources::fontFile(txMsg->font());
            const float one = engine.backend().measureText(file, px, "Ag", 0, 1).y;
            const float all = engine.backend().measureText(file, px, txMsg->text(), wrap, 1).y;
            if (one > 0) lines_ = std::max(1, int(std::lround(all / one)));
        } catch (const cb::ResourceError& e) {
            cb::Log::error(e.what());  // the text is not drawn either; the balloon stays as it is
        }
    }
    cb::Image* art = object().getComponent<cb::Image>();
    if (lines_ <= 1 || strTallArt.empty()) {
        object().transform().setSizeDelta(oneLineSize_);
        if (art) art->setSprite(oneLineArt_);
        return;
    }
    object().transform().setSizeDelta(
        {std::max(fTallWidth, oneLineSize_.x), oneLineSize_.y + fLineStep * float(lines_ - 1)});
    if (art) art->setSprite(cb::Resources::loadSprite(strTallArt));
}
