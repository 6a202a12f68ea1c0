#include "effects/PointUpAction.h"

#include <stdexcept>

#include "core/G_Data.h"
#include "core/G_Function.h"
#include "engine/Engine.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"
#include "ui/Text.h"

void PointUpAction::onEnable() {
    nCoinUpStep = 0;
    nTimeCtr = 0;
    tx = object().getComponentInChildren<cb::Text>();
    img = object().getComponent<cb::Image>();
    if (!tx)
        throw std::logic_error("PointUpAction on \"" + object().path() + "\" needs a text on the object or a child");
    setAlpha(1);
}

void PointUpAction::setAlpha(float a) {
    const cb::Color c = tx->color();
    tx->setColor({c.r, c.g, c.b, a});
    if (img) {
        const cb::Color b = img->color();
        img->setColor({b.r, b.g, b.b, a});
    }
}

void PointUpAction::Init(const std::string& strText, float _fUpSize, int64_t _nUpTime) {
    if (tx) tx->setText(strText);
    nUpTime = _nUpTime;
    fUpSize = _fUpSize;
    nCoinUpStep = 0;
    nTimeCtr = 0;
}

void PointUpAction::update() {
    if (!tx) return;
    cb::Engine::get().requestFrame();  // rises and fades on a timer, then goes
    nTimeCtr += G_Data::Instance().nElipsedTime;
    G_Function& fn = G_Function::Instance();
    // The rise goes on through the fade: with nUpTime 700 it lasts 1000 ms, and the alpha falls
    // from 700 to 1000.
    transform().setLocalPosition(fn.MoveObj(nTimeCtr, {0, 0, 0}, {0, fUpSize, 0}, nUpTime + 300, 2));
    if (nTimeCtr >= nUpTime) {
        setAlpha(fn.ScaleObj(nTimeCtr - nUpTime, 1, 0, 300, 1));
    }
    if (nTimeCtr >= nUpTime + 300) {
        nTimeCtr = 0;
        nCoinUpStep = 0;
        // Deletes the whole label object, not just this component.
        object().destroy();
    }
}
