// colorbook in a browser: the page's address stands in for the command line
// ("index.html?lang=ko&sketch=3&ads=off"); the asset bundle is mounted at /assets and the stored
// colourings' folder is kept in IndexedDB.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/AdSettings.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/web/WebBackend.h"
#include "platform/web/WebPage.h"
#include "scene/AppScene.h"
#include "core/ScreenText.h"

namespace {

scene::AppOptions gApp;

void start() {
    cb::Resources::setRoot("/assets");
    // The store keeps its files in "SaveData" under the working directory, as on the desktop.
    if (::chdir(cb::web::kWorkFolder) != 0) throw std::runtime_error("the page's working folder is missing");
    cb::Application::setPersistentDataPath(cb::web::kWorkFolder);

    cb::Engine& engine = cb::Engine::create(cb::web::createWebBackend(), {});
    engine.setSceneBuilder([](cb::Engine& e, int index) { scene::buildAppScene(e, index, gApp); });
    engine.loadScene(0);
    cb::web::onStorageFailure([](const std::string& why) {
        cb::Log::error("IndexedDB did not keep a save: " + why);
        ScreenText::Show(ScreenText::SaveFailed());
    });
    cb::web::runMainLoop(engine);
}

}  // namespace

int main() {
    // "?lang=ko" or "en"; without one the browser's language.
    auto lang = cb::web::pageParameter("lang");
    cb::Application::setSystemLanguage(lang && lang->rfind("ko", 0) == 0 ? cb::SystemLanguage::Korean
                                                                          : cb::SystemLanguage::English);
    if (auto sketch = cb::web::pageParameter("sketch")) {
        const int n = std::atoi(sketch->c_str());
        if (n >= 1 && n <= 12) gApp.sketch = n;
    }
    if (auto ads = cb::web::pageParameter("ads")) {
        cb::AdMode mode;
        if (cb::AdSettings::parseMode(*ads, mode)) cb::AdSettings::current().applyMode(mode);
    }
    cb::web::whenPageReady(start);
    return 0;
}
