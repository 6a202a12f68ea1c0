#pragma once
// Fits its object's full-screen layout (1920 x 1080 units about the screen's centre) into the part
// of the screen below the covered top strip (cb::ScreenInsets::top), scaled evenly and moved down,
// so nothing of it sits under a banner. With no strip covered it stays as laid out. The object is
// a plain layout node at the centre of its parent; nothing else should move or scale it.
#include "engine/Component.h"

namespace cb {

class TopInsetFit : public Component {
public:
    void onEnable() override { apply(); }
    void update() override { apply(); }

private:
    void apply();
    float applied_ = -1;
};

}  // namespace cb
