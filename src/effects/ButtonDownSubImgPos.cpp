#include "effects/ButtonDownSubImgPos.h"

#include <stdexcept>
#include <vector>

#include "ui/Button.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"

void ButtonDownSubImgPos::onCreate() {
    cb::Button* button = getComponent<cb::Button>();
    std::vector<cb::Image*> imgs;
    object().getComponentsInChildren<cb::Image>(imgs);
    if (!button || imgs.size() < 2)
        throw std::logic_error("ButtonDownSubImgPos on \"" + object().path() +
                               "\" needs a button and an icon image below the button's own image");
    // Relies on the search listing the button's own image first.
    SubImg = imgs[1];
    Bind(*button, SubImg->transform());
}

// Moves nothing itself: the new place shows at the next press or release, or on the next update of
// a non-interactable button.
void ButtonDownSubImgPos::SetSTDPos(cb::Vec3 _vPos) { vStdPos = _vPos; }
