#pragma once
// A picture file dropped on the window becomes a sketch of the person's own and opens at once:
// the open colouring is stored first, as the home button would. A refused file shows its reason
// in the message balloon and changes nothing. Drops while a sketch is loading wait for the load.
#include "platform/Component.h"
#include "scene/LoadingScene.h"
#include "scene/PlayScene.h"

class TitleCtr;
class Page_Select_Ctr;

namespace scene {

class PictureDropCtr : public cb::Component {
public:
    TitleCtr* title = nullptr;
    Page_Select_Ctr* select = nullptr;
    cb::SceneObject* banner = nullptr;
    LoadingScreen loading;
    PlayScreen play;
    cb::SceneObject* fade = nullptr;

    void update() override;
};

// Opens sketch `number` (1..12 or a picture of one's own) from whichever screen is up.
void openSketchNow(TitleCtr& title, Page_Select_Ctr& select, cb::SceneObject& banner, const LoadingScreen& loading,
                   cb::SceneObject* fade, int number);

}  // namespace scene
