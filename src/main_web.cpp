// colorbook in a browser: the page's address stands in for the command line
// ("index.html?lang=ko&sketch=3&ads=off"; sketch 13 and on are pictures of one's own); the asset
// bundle is mounted at /assets and the stored colourings' folder is kept in IndexedDB. Pictures
// the person picks or drops on the page are decoded by the browser and arrive as dropped pictures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Strings.h"
#include "services/AdSettings.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "render/Resources.h"
#include "base/AppState.h"
#include "platform/web/WebBackend.h"
#include "platform/web/WebPage.h"
#include "scene/AppScene.h"
#include "core/G_Def.h"
#include "core/ScreenText.h"
#include "paper/SaveSchedule.h"
#include "library/ImportedSketches.h"
#include "import/Picture_Import.h"
#include "store/G_SaveCtr.h"
#include "screens/ImportWords.h"

namespace {

// The owner of everything the app keeps (records, managers, services, settings): the page's
// whole life, since the browser's loop goes on after main returns.
cb::AppState gState;
scene::AppOptions gApp;

// The message a picture the page refused shows: the same words as the import's own refusals.
std::string refusalMessage(const cb::web::PictureRefusal& r) {
    using K = cb::web::PictureRefusal::Kind;
    switch (r.kind) {
        case K::FileTooLarge: return import_words::Words(picture_import::ImportFault::FileTooLarge, {});
        case K::TooManyPixels: try { picture_import::checkSize(r.width, r.height);
            } catch (const picture_import::ImportError& e) {
                return import_words::Words(e);
            }
            break;
        case K::OutOfMemory:
            return Strings::Format(TextId::PictureTooLargeForMemory,
                                   {" (" + std::to_string(r.width) + " x " + std::to_string(r.height) + ")"});
        case K::PngCutShort: return import_words::Words(picture_import::ImportFault::PngCutShort, {});
        case K::JpegCutShort: return import_words::Words(picture_import::ImportFault::JpegCutShort, {});
        case K::NotAPicture: break;
    }
    return import_words::Words(picture_import::ImportFault::NotAPicture, {});
}

void start() {
    cb::Resources::setRoot("/assets");
    // Every screen is built at the start; its pictures decode when first drawn (or while the loop
    // rests), so the first frame waits only for the title's.
    cb::Resources::setDeferredDecoding(true);
    // The store keeps its files in "SaveData" under the working directory, as on the desktop.
    if (::chdir(cb::web::kWorkFolder) != 0) throw std::runtime_error("the page's working folder is missing");
    cb::Application::setPersistentDataPath(cb::web::kWorkFolder);
    // "?sketch=13" and on: a picture of one's own, when the folder holds it.
    if (gApp.sketch > G_Def::MAX::SKETCH &&
        !ImportedSketches::Has(G_SaveCtr::Instance().t_FilePath, gApp.sketch - G_Def::MAX::SKETCH))
        gApp.sketch = 0;

    cb::Engine& engine = cb::Engine::create(cb::web::createWebBackend(), {});
    engine.setSceneBuilder([](cb::Engine& e, int index) { scene::buildAppScene(e, index, gApp); });
    engine.loadScene(0);
    cb::web::onStorageFailure([](const std::string& why) {
        cb::Log::error("IndexedDB did not keep a save: " + why);
        ScreenText::Show(ScreenText::SaveFailed());
    });
    cb::web::onPictureRefused([](const cb::web::PictureRefusal& r) {
        const std::string text = refusalMessage(r);
        cb::Log::error("cannot import the chosen picture: " + text);
        ScreenText::Show(text);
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
        if (n >= 1 && n <= G_Def::MAX::SKETCH + G_Def::MAX::IMPORT) gApp.sketch = n;
    }
    if (auto ads = cb::web::pageParameter("ads")) {
        cb::AdMode mode;
        if (cb::AdSettings::parseMode(*ads, mode)) cb::AdSettings::current().applyMode(mode);
    }
    // "?autosave=off": a colouring is written only at home, on leaving or when the page is hidden.
    if (auto autosave = cb::web::pageParameter("autosave")) SaveSchedule::SetEnabled(*autosave != "off");
    cb::Application::setReducedMotion(cb::web::prefersReducedMotion());
    cb::web::whenPageReady(start);
    return 0;
}
