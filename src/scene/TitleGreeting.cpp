#include "core/Strings.h"
#include "scene/TitleGreeting.h"

#include "core/G_Data.h"
#include "effects/SpeakBubbleMgr.h"
#include "core/ScreenText.h"
#include "engine/Engine.h"

namespace scene {

void TitleGreeting::onEnable() {
    waited_ = 0;
    said_ = false;
}

void TitleGreeting::update() {
    if (said_ || !bubble) return;
    cb::Engine::get().requestFrame();
    waited_ += G_Data::Instance().nElipsedTime;
    if (waited_ < kDelayMs) return;
    said_ = true;
    // Left of the start button, clear of the lettering and the tagline.
    bubble->SetView({-900, -30, 0}, Strings::Get(TextId::TitleGreeting), 1, 0.7f, 70, true);
}

}  // namespace scene
