#pragma once
// A test aid: its object follows the pointer (local position = the pointer in world units, z 0).
// Put it on a small image directly under the canvas to see where the app thinks the pointer is.
#include "engine/Component.h"

class tempTest : public cb::Component {
public:
    void update() override;
};
