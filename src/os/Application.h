#pragma once
// What the app may ask of the platform it runs on: its kind, the device language, the persistent
// data folder, quitting and loading a scene. Values are process-wide; tests set them afresh with
// resetForTest().
#include <functional>
#include <string>

namespace cb {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };
enum class SystemLanguage { Korean, English, Japanese, Other };

class Application {
public:
    static RuntimePlatform platform();
    static void setPlatform(RuntimePlatform p);

    static SystemLanguage systemLanguage();
    static void setSystemLanguage(SystemLanguage l);
    // Reads LC_ALL / LC_MESSAGES / LANG: "ko..." is Korean, "ja..." Japanese, anything else English.
    static SystemLanguage languageFromLocale();

    // The folder the platform keeps for this app's files, without a trailing slash.
    static const std::string& persistentDataPath();
    static void setPersistentDataPath(std::string path);

    // The desktop's folders for the store's files and for exported pictures, without a trailing
    // slash (src/main.cpp chooses them: platform/UserFolders.h). Empty, as in tests and the
    // browser build, keeps the working directory's SaveData and SaveSketch.
    static const std::string& storeFolder();
    static void setStoreFolder(std::string path);
    static const std::string& exportFolder();
    static void setExportFolder(std::string path);

    // Asks the engine to end the run after the current frame.
    // Calm motion (the browser's prefers-reduced-motion, the desktop's --reduced-motion): looping
    // decorations stand still and nothing flashes; everything works the same.
    static bool reducedMotion();
    static void setReducedMotion(bool on);

    static void quit();
    static bool quitRequested();

    // Asks the engine to rebuild the scene with this index after the current frame.
    static void loadScene(int index);
    static int pendingSceneLoad();  // -1 when none
    static void clearPendingSceneLoad();

    static void resetForTest();
};

}  // namespace cb
