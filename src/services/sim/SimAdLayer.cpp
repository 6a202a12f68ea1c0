#include "services/sim/SimAdLayer.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "services/sim/SimAdStage.h"

namespace cb {

SimAdLayer::~SimAdLayer() { SimAdStage::instance().layerGone(this); }

void SimAdLayer::update() {
    // The scene may have added objects after the layer; adverts stay on top.
    if (object().parent() && object().parent()->children().back().get() != &object()) object().setAsLastSibling();
    SimAdStage& stage = SimAdStage::instance();
    stage.step(double(Engine::get().time().unscaledDeltaTime()) * 1000.0);
    // Network events wait in frame time, and a showing advert counts down.
    if (stage.pendingCount() > 0 || stage.overlayShowing()) Engine::get().requestFrame();
}

}  // namespace cb
