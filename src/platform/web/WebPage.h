#pragma once
// The page around the canvas (colorbook-page.js): start-up, the back button, visibility, the
// stored colourings' folder in IndexedDB, the export's download or share, and the small API the
// page offers its tests (window.colorbook). Only platform/web uses it.
#include <functional>
#include <string>

namespace cb {
class Engine;
}

namespace cb::web {

// The folder the page keeps in IndexedDB; the app's "SaveData" folder under the working
// directory.
constexpr const char* kWorkFolder = "/colorbook";
constexpr const char* kStoreFolder = "/colorbook/SaveData";

// Runs frames again after the loop went to sleep (input, the page's events, an answer that
// shows a message).
void wakeMainLoop();

// Whether the page is still fetching the late pack (the pictures no screen shows before the first
// title frame): until it is in, the backend holds the input it gets, so nothing opens a screen
// whose pictures are not there yet.
bool assetsArriving();

// Back presses (browser back, the back gesture) since the last call.
int takeBackPresses();
// Tells the page a frame ran (and how many milliseconds it took), or a new picture was drawn.
void notifyStep(double ms);
void notifyFrameDrawn();
// Pauses the engine when the page is hidden (storing what the app stores on pausing) and
// resumes it when the page shows again.
void watchVisibility(Engine& engine);

}  // namespace cb::web
