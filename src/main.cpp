// colorbook: the colouring book. Picks a backend, builds the scene and runs it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Strings.h"
#include "services/AdSettings.h"
#include "os/Application.h"
#include "engine/Engine.h"
#include "os/Log.h"
#include "os/QuitSignals.h"
#include "render/Resources.h"
#include "testing/ScriptPlayer.h"
#include "os/UserFolders.h"
#include "base/AppState.h"
#include "platform/sdl/DesktopPictureChooser.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/AppScene.h"
#include "core/G_Def.h"
#include "import/ImportJob.h"
#include "library/ImportedSketches.h"
#include "screens/PrintSheet.h"
#include "store/G_SaveCtr.h"
#include "store/OldFolderMove.h"
#include "screens/ImportWords.h"

#ifndef CB_VERSION
#define CB_VERSION "dev"
#endif

namespace {

const char* kUsage =
    "usage: colorbook [options]\n"
    "  --offscreen          render without a window (no display needed)\n"
    "  --script FILE        replay a script of input at a fixed frame duration, then quit\n"
    "  --size WxH           window or picture size in pixels (default 1280x720)\n"
    "  --frame-ms N         frame duration of scripted runs in milliseconds (default 16.6667)\n"
    "  --frames N           offscreen without a script: frames to run before quitting (default 120)\n"
    "  --lang ko|en         language of the texts (default: the system locale)\n"
    "  --sketch N           open sketch N straight away: 1-12 the book's, 13 on a picture of your own\n"
    "  --import FILE        turn a PNG or JPEG picture into a sketch of your own, kept in the data folder\n"
    "  --assets DIR         folder of the app's pictures, sounds and fonts\n"
    "  --data DIR           keep the colourings in DIR (env COLORBOOK_DATA; default\n"
    "                       $XDG_DATA_HOME/colorbook, i.e. ~/.local/share/colorbook)\n"
    "  --export-dir DIR     save exported pictures in DIR (env COLORBOOK_EXPORT_DIR; default\n"
    "                       Colorbook in the pictures folder, e.g. ~/Pictures/Colorbook)\n"
    "  --ads MODE           simulated adverts: fill, nofill, slow or off (default fill; env CB_ADS)\n"
    "  --fullscreen         fill the screen\n"
    "  --reduced-motion     calm motion: looping decorations stand still, adverts do not flash\n"
    "  --paper a4|letter    paper of printed pages (default: the locale's, LC_PAPER)\n"
    "  --help, --version\n";

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "colorbook: %s\n%s", why.c_str(), kUsage);
    std::exit(2);
}

#ifndef CB_ASSETS_FROM_BIN
#define CB_ASSETS_FROM_BIN "../share/colorbook"
#endif
#ifndef CB_INSTALLED_ASSETS
#define CB_INSTALLED_ASSETS "/usr/local/share/colorbook"
#endif

// COLORBOOK_ASSETS, else the first folder that is there of: `assets` beside the executable (a
// build tree), the installed assets relative to the executable (bin/ -> share/colorbook, wherever
// the prefix was moved to), the installed assets under the configured prefix.
std::string defaultAssetRoot() {
    if (const char* env = std::getenv("COLORBOOK_ASSETS"); env && *env) return env;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "assets";
    const std::filesystem::path beside = exe.parent_path() / "assets";
    for (const std::filesystem::path& root : {beside, (exe.parent_path() / CB_ASSETS_FROM_BIN).lexically_normal(),
                                              std::filesystem::path(CB_INSTALLED_ASSETS)})
        if (std::filesystem::is_directory(root, ec)) return root.string();
    return beside.string();
}

bool parseInt(const char* s, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(s, &end, 10);
    return end && end != s && *end == '\0' && errno == 0 && out >= lo && out <= hi;
}

// "WxH" with both numbers from 16 to 8192 and nothing else.
bool parseSize(const char* v, int& w, int& h) {
    const char* x = std::strpbrk(v, "xX");
    if (!x) return false;
    const std::string first(v, x);
    long a = 0, b = 0;
    const bool digits = !first.empty() && first.find_first_not_of("0123456789") == std::string::npos && x[1] &&
                        std::string(x + 1).find_first_not_of("0123456789") == std::string::npos;
    if (!digits || !parseInt(first.c_str(), 16, 8192, a) || !parseInt(x + 1, 16, 8192, b)) return false;
    w = int(a);
    h = int(b);
    return true;
}

// Turns `path` into a sketch of the person's own in the data folder. Returns its sketch number,
// or 0 with the reason on stderr (nothing stored) when the picture cannot become one.
int importPicture(const std::string& path) {
    try {
        int regions = 0;
        const int k = ImportJob::ImportFile(G_SaveCtr::Instance().t_FilePath, path, &regions);
        std::fprintf(stderr, "colorbook: imported \"%s\" as picture %d (%d regions)\n",
                     std::filesystem::path(path).stem().string().c_str(), k, regions);
        return G_Def::MAX::SKETCH + k;
    } catch (const picture_import::ImportError& e) {
        std::fprintf(stderr, "colorbook: cannot import %s: %s\n", path.c_str(), import_words::Words(e).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "colorbook: cannot import %s: %s\n", path.c_str(), e.what());
        return 0;
    }
}

// The window's backend, into `backend`; an exit status when the app must stop instead. A display
// named in the environment gets a window or an error, never a run without one: a first start that
// fails is tried again with the display's own video driver named (SDL's choice of driver can fail
// where the driver itself works). With no display named, SDL's invisible drivers mean offscreen.
std::optional<int> openWindow(cb::SdlBackendConfig& cfg, std::unique_ptr<cb::Backend>& backend) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    std::vector<std::string> drivers{""};
    // A driver the person chose stays the only one tried.
    if (!(chosen && *chosen)) {
        if (wayland && *wayland) drivers.push_back("wayland");
        if (x11 && *x11) drivers.push_back("x11");
    }
    const bool displayNamed = drivers.size() > 1 || (chosen && *chosen && ((x11 && *x11) || (wayland && *wayland)));
    std::string reasons;
    for (const std::string& driver : drivers) {
        cfg.videoDriver = driver;
        try {
            backend = cb::createSdlBackend(cfg);
            if (!reasons.empty())
                std::fprintf(stderr, "colorbook: the window opened with the %s video driver, after: %s\n",
                             driver.c_str(), reasons.c_str());
            return std::nullopt;
        } catch (const cb::NoDisplayError& e) {
            if (!displayNamed) {
                std::fprintf(stderr, "colorbook: %s, rendering offscreen\n", e.what());
                cfg.offscreen = true;
                cfg.videoDriver.clear();
                return std::nullopt;
            }
            reasons += std::string(reasons.empty() ? "" : "; ") + (driver.empty() ? "" : driver + ": ") + e.what();
        } catch (const std::exception& e) {
            // A display answers but the window or its renderer fails: say why rather than pretend.
            std::fprintf(stderr, "colorbook: %s\n", e.what());
            return 1;
        }
    }
    std::string where;
    if (wayland && *wayland) where += std::string("WAYLAND_DISPLAY=") + wayland;
    if (x11 && *x11) where += std::string(where.empty() ? "" : ", ") + "DISPLAY=" + x11;
    std::fprintf(stderr, "colorbook: cannot open a window on the display (%s): %s\n", where.c_str(), reasons.c_str());
    return 1;
}

}  // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
int main(int argc, char** argv) {
    // Before any other thread starts: the quit signals are taken by a thread of their own.
    cb::QuitSignals::install();
    // Everything the app keeps for the run (records, managers, services, settings) lives in it
    // and goes with it at the end of main, after the engine.
    cb::AppState state;
    cb::SdlBackendConfig cfg;
    std::optional<std::string> script;
    std::optional<std::string> importFile;
    double frameMs = 16.6667;
    long offscreenFrames = 120;
    scene::AppOptions app;
    std::string assets = defaultAssetRoot();
    std::optional<cb::SystemLanguage> lang;
    std::optional<cb::AdMode> adsMode;
    std::optional<std::string> dataArg, exportArg;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("colorbook %s\n", CB_VERSION);
            return 0;
        } else if (a == "--offscreen") {
            cfg.offscreen = true;
        } else if (a == "--fullscreen") {
            cfg.fullscreen = true;
        } else if (a == "--reduced-motion") {
            cb::Application::setReducedMotion(true);
        } else if (a == "--script") {
            script = value();
        } else if (a == "--size") {
            const char* v = value();
            int w = 0, h = 0;
            if (!parseSize(v, w, h))
                usage(std::string("--size takes WxH from 16x16 to 8192x8192, e.g. 1280x720, not \"") + v + "\"");
            cfg.width = w;
            cfg.height = h;
        } else if (a == "--frame-ms") {
            const char* v = value();
            char* end = nullptr;
            frameMs = std::strtod(v, &end);
            if (!end || *end || !(frameMs >= 1 && frameMs <= 1000)) usage("--frame-ms takes a number from 1 to 1000");
        } else if (a == "--frames") {
            if (!parseInt(value(), 1, 10000000, offscreenFrames)) usage("--frames takes a positive whole number");
        } else if (a == "--lang") {
            std::string v = value();
            if (v == "ko")
                lang = cb::SystemLanguage::Korean;
            else if (v == "en")
                lang = cb::SystemLanguage::English;
            else
                usage("--lang takes ko or en");
        } else if (a == "--import") {
            importFile = value();
        } else if (a == "--sketch") {
            long n = 0;
            if (!parseInt(value(), 1, G_Def::MAX::SKETCH + G_Def::MAX::IMPORT, n))
                usage("--sketch takes a number from 1 to 12, or from 13 for a picture of your own");
            app.sketch = int(n);
        } else if (a == "--assets") {
            assets = value();
        } else if (a == "--data") {
            dataArg = value();
            if (dataArg->empty()) usage("--data needs a folder");
        } else if (a == "--export-dir") {
            exportArg = value();
            if (exportArg->empty()) usage("--export-dir needs a folder");
        } else if (a == "--paper") {
            const auto paper = PrintSheet::ParsePaper(value());
            if (!paper) usage("--paper takes a4 or letter");
            PrintSheet::ChoosePaper(paper);
        } else if (a == "--ads") {
            cb::AdMode mode;
            if (!cb::AdSettings::parseMode(value(), mode)) usage("--ads takes fill, nofill, slow or off");
            adsMode = mode;
        } else {
            usage("unknown option \"" + a + "\"");
        }
    }

    for (const std::string& err : cb::AdSettings::current().readEnvironment(adsMode ? &*adsMode : nullptr)) usage(err);
    cb::Application::setSystemLanguage(lang ? *lang : cb::Application::languageFromLocale());
    cb::Application::setPersistentDataPath(".");
    cb::Resources::setRoot(assets);

    // The person's folders: the desktop's (XDG) ones unless the command line or the environment
    // names others. The store's folder is made now (its lock lives in it); the export folder at
    // the first export.
    std::error_code cwdError;
    const std::string cwd = std::filesystem::current_path(cwdError).string();
    const cb::UserFolders folders =
        cb::chooseUserFolders(dataArg, exportArg, cb::processEnvironment(), cwd.empty() ? "/" : cwd);
    if (const std::string why = cb::makeFolders(folders.data); !why.empty()) {
        std::fprintf(stderr, "colorbook: %s; the colourings could not be kept there (choose another with --data)\n",
                     why.c_str());
        return 1;
    }
    cb::Application::setStoreFolder(folders.data);
    cb::Application::setExportFolder(folders.exports);

    // One running app per data folder: a second one would show colourings the first is still
    // changing, and each would write over the other's work. It quits before it shows anything.
    // A lock that cannot be taken stops it the same way: running without it, a second app could
    // run beside this one unnoticed.
    const auto& store = G_SaveCtr::Instance();
    if (store.FolderHeldByOther() || !store.LockRefusal().empty()) {
        const std::string text = store.FolderHeldByOther()
                                     ? "Colorbook is already open. Close it before starting it again."
                                     : "Colorbook cannot make sure it is open only once: " + store.LockRefusal() +
                                           ". Move it out of the way, then start Colorbook again.";
        std::fprintf(stderr, "colorbook: %s\n", text.c_str());
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!cfg.offscreen && !script && ((x11 && *x11) || (wayland && *wayland)))
            cb::showSdlMessage("Colorbook", text.c_str());
        return 3;
    }

    // An earlier version kept the store in SaveData/ under the working directory: the first start
    // with the desktop's own data folder moves it there (or finishes a move a kill interrupted).
    if (G_SaveCtr::Instance().OwnsFolder()) {
        const std::string old = folders.dataChosen ? "" : (std::filesystem::path(cwd) / "SaveData").string();
        const store::OldFolderMove moved = store::OldFolderMove::run(old, folders.data);
        const std::string home = cb::homeFolder(cb::processEnvironment());
        const std::string line =
            moved.message(folders.data, [&](const std::string& p) { return cb::displayPath(p, home); });
        if (!line.empty()) std::fprintf(stderr, "colorbook: %s\n", line.c_str());
    }

    // An imported picture opens straight away, as a sketch of its own.
    if (importFile) {
        app.sketch = importPicture(*importFile);
        if (!app.sketch) return 2;
    } else if (app.sketch > G_Def::MAX::SKETCH &&
               !ImportedSketches::Has(G_SaveCtr::Instance().t_FilePath, app.sketch - G_Def::MAX::SKETCH)) {
        usage("--sketch " + std::to_string(app.sketch) + ": there is no picture of your own with that number");
    }

    std::optional<cb::ScriptPlayer> player;
    if (script) {
        try {
            player = cb::ScriptPlayer::fromFile(*script);
        } catch (const cb::ScriptError& e) {
            usage(e.what());
        }
        player->setFrameMs(frameMs);
    }

    std::unique_ptr<cb::Backend> backend;
#if defined(__linux__) && !defined(__ANDROID__)
    // No display server to talk to: don't let the libraries try (and complain) first.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!cfg.offscreen && !(x11 && *x11) && !(wayland && *wayland)) {
        std::fprintf(stderr, "colorbook: no display available, rendering offscreen\n");
        cfg.offscreen = true;
    }
#endif
    if (!cfg.offscreen) {
        if (const auto opened = openWindow(cfg, backend)) return *opened;
    }
    try {
        if (!backend) backend = cb::createSdlBackend(cfg);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "colorbook: %s\n", e.what());
        return 1;
    }

    // Scripted and offscreen runs step a fixed clock so every run is the same.
    cb::EngineOptions opts;
    if (cfg.offscreen || player) opts.fixedFrameMs = frameMs;
    const bool offscreen = cfg.offscreen;
    // In a real window "add a picture" opens the system's file chooser; scripted runs answer it
    // with "pick" instead, and offscreen runs have none.
    std::shared_ptr<cb::DesktopPictureChooser> chooser;
    if (!offscreen && !player) {
        chooser = std::make_shared<cb::DesktopPictureChooser>(
            cb::DesktopPictureChooser::systemChoosers(Strings::Get(TextId::ChooserTitle)), cb::wakeSdlEventWait);
        cb::PictureSource::setInstance(chooser);
    }
    cb::Engine& engine = cb::Engine::create(std::move(backend), opts);
    cb::QuitSignals::setWake(cb::wakeSdlEventWait);
    int status = 0;
    try {
        engine.setSceneBuilder([app](cb::Engine& e, int index) { scene::buildAppScene(e, index, app); });
        engine.loadScene(0);
        if (player) {
            engine.run([&] { player->beforeFrame(engine); });
        } else if (offscreen) {
            // The picture is taken after the last frame and before quitting, which takes every
            // screen down (a picture after it would be black).
            long frames = 0;
            engine.run([&] {
                if (++frames <= offscreenFrames) return;
                const char* shot = "colorbook-offscreen.png";
                engine.render();
                std::string err;
                if (engine.backend().screenshot(shot, &err))
                    std::fprintf(stderr, "colorbook: wrote %s\n", shot);
                else
                    std::fprintf(stderr, "colorbook: %s\n", err.c_str());
                engine.quit();
            });
        } else {
            engine.run([&] {
                if (chooser) chooser->deliver(engine.input());
            });
        }
    } catch (const cb::ResourceError& e) {
        std::fprintf(stderr, "colorbook: %s\n", e.what());
        status = 1;
    } catch (const cb::ScriptError& e) {
        std::fprintf(stderr, "colorbook: %s\n", e.what());
        status = 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "colorbook: %s\n", e.what());
        status = 1;
    }
    try {
        cb::Engine::shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "colorbook: %s\n", e.what());
        status = status ? status : 1;
    }
    cb::QuitSignals::setWake(nullptr);
    // A chooser still open goes with the app.
    cb::PictureSource::setInstance(nullptr);
    chooser.reset();
    // A quit asked by a signal is a quit like any other: status 0 once everything is stored.
    if (const int sig = cb::QuitSignals::caught())
        std::fprintf(stderr, "colorbook: quit on %s\n", cb::QuitSignals::name(sig));
    if (G_SaveCtr::Instance().HasPending()) {
        std::fprintf(stderr, "colorbook: some of the colourings or unlocks could not be stored\n");
        status = status ? status : 1;
    }
    return status;
}
