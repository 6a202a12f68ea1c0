#include "effects/ButtonDownTextPos.h"

#include <stdexcept>

#include "ui/Button.h"
#include "engine/SceneObject.h"
#include "ui/Text.h"

void ButtonDownTextPos::onCreate() {
    cb::Button* button = getComponent<cb::Button>();
    tx = object().getComponentInChildren<cb::Text>();
    if (!button || !tx)
        throw std::logic_error("ButtonDownTextPos on \"" + object().path() + "\" needs a button and a caption text");
    Bind(*button, tx->transform());
}
