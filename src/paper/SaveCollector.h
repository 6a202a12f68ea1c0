#pragma once
// Sits on the scene's root: every frame, whatever screen shows, takes the colouring writer's
// results into G_Data and the store (PlayMgr::CollectSaves), and in the browser build encodes a
// slice of the job under way. Home hands its save over without waiting; this brings it home.
#include "engine/Component.h"

class SaveCollector : public cb::Component {
public:
    void update() override;
};
