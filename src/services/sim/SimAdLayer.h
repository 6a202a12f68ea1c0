#pragma once
// The component on the simulated networks' layer object: steps SimAdStage once per frame and
// keeps the layer drawn above the scene.
#include "engine/Component.h"

namespace cb {

class SimAdLayer : public Component {
public:
    ~SimAdLayer() override;
    void update() override;
};

}  // namespace cb
