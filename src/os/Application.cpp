#include "os/Application.h"

#include <cstdlib>
#include <cstring>
#include "base/AppState.h"

namespace cb {
namespace {
struct State {
    RuntimePlatform platform =
#if defined(__ANDROID__)
        RuntimePlatform::Android;
#elif defined(_WIN32)
        RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
        RuntimePlatform::OSXPlayer;
#else
        RuntimePlatform::LinuxPlayer;
#endif
    SystemLanguage language = SystemLanguage::English;
    std::string dataPath = ".";
    std::string storeFolder;
    std::string exportFolder;
    bool quit = false;
    bool reducedMotion = false;
    int sceneLoad = -1;
};
State& state() { return ownedState<State>(); }
}  // namespace

RuntimePlatform Application::platform() { return state().platform; }
void Application::setPlatform(RuntimePlatform p) { state().platform = p; }
SystemLanguage Application::systemLanguage() { return state().language; }
void Application::setSystemLanguage(SystemLanguage l) { state().language = l; }

SystemLanguage Application::languageFromLocale() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        if (std::strncmp(v, "ko", 2) == 0) return SystemLanguage::Korean;
        if (std::strncmp(v, "ja", 2) == 0) return SystemLanguage::Japanese;
        return SystemLanguage::English;
    }
    return SystemLanguage::English;
}

const std::string& Application::persistentDataPath() { return state().dataPath; }
void Application::setPersistentDataPath(std::string path) { state().dataPath = std::move(path); }
const std::string& Application::storeFolder() { return state().storeFolder; }
void Application::setStoreFolder(std::string path) { state().storeFolder = std::move(path); }
const std::string& Application::exportFolder() { return state().exportFolder; }
void Application::setExportFolder(std::string path) { state().exportFolder = std::move(path); }
void Application::quit() { state().quit = true; }
bool Application::quitRequested() { return state().quit; }
void Application::loadScene(int index) { state().sceneLoad = index; }
int Application::pendingSceneLoad() { return state().sceneLoad; }
void Application::clearPendingSceneLoad() { state().sceneLoad = -1; }
bool Application::reducedMotion() { return state().reducedMotion; }
void Application::setReducedMotion(bool on) { state().reducedMotion = on; }

void Application::resetForTest() { state() = State{}; }

}  // namespace cb
