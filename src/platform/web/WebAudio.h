#pragma once
// Sound through the page's Web Audio context (colorbook-page.js starts it on the first touch,
// key or click, as browsers require). Clips are decoded by the browser from the bundle's WAV
// files; a voice is a buffer source with its own gain.
#include <memory>

#include "engine/Audio.h"

namespace cb::web {

std::unique_ptr<AudioDevice> createWebAudioDevice();

}  // namespace cb::web
