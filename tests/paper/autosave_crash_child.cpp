// The autosave crash-test child: the whole app, headless, open on sketch 1, coloured by a hand
// that fills a region in a colour of its own and then rests 1.2 to 2 s (engine time), for ever,
// until it is killed.
//   autosave_crash_child <work folder> <asset root> <seed>
// It reports on stdout "R <steps>" once the sketch is open (the steps of the history it opened
// with), "S <steps> <ms>" when a step ended (ms: the engine's clock) and "F <ms>" now and then.
//
// Frames run as fast as they can. A hand that outruns a writer the machine starves is held back:
// when the writer has been busy for 30 frames, the next frame waits for it, so a save that came
// due is done within half a second of engine time, and the engine's clock is what "how old" is
// judged by.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/G_Data.h"
#include "paper/PaperWriter.h"
#include "paper/PlayMgr.h"
#include "services/AdSettings.h"
#include "os/Application.h"
#include "engine/Backend.h"
#include "testing/HeadlessBackend.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "scene/AppScene.h"
#include "store/HistoryCtr.h"
#include "base/AppState.h"

namespace {

void report(const std::string& line) {
    const std::string out = line + "\n";
    if (::write(1, out.data(), out.size()) != ssize_t(out.size())) std::_Exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    if (argc != 4) {
        std::fprintf(stderr, "usage: autosave_crash_child <work folder> <asset root> <seed>\n");
        return 2;
    }
    if (::chdir(argv[1]) != 0) return 2;
    cb::Resources::setRoot(argv[2]);
    std::mt19937 rng(unsigned(std::strtoul(argv[3], nullptr, 10)));
    cb::Application::setPersistentDataPath(".");
    cb::AdSettings::current().applyMode(cb::AdMode::Off);

    cb::Engine& engine =
        cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1280, 720), {.fixedFrameMs = 16.6667});
    scene::buildAppScene(engine, 0, {.sketch = 1});
    PlayMgr* play = nullptr;
    for (int i = 0; i < 600 && !(play && play->nPaper == 1); ++i) {
        engine.step();
        if (cb::SceneObject* o = engine.findActive("PlayScreen")) play = o->getComponent<PlayMgr>();
    }
    if (!play || play->nPaper != 1) return 4;
    auto steps = [] { return HistoryCtr::Instance().Get(0).nApplied; };
    auto now = [&] { return std::to_string(int64_t(engine.time().realtimeSinceStartup() * 1000.0)); };
    report("R " + std::to_string(steps()));

    auto& writer = PaperWriter::Instance();
    int busyFrames = 0;
    auto frame = [&] {
        busyFrames = writer.Busy() ? busyFrames + 1 : 0;
        if (busyFrames > 30) {
            writer.Drain();
            busyFrames = 0;
        }
        engine.step();
    };
    size_t last = steps();
    G_Data::Instance().eSelectTool = G_Def::TOOLS::PAINT;
    for (;;) {
        // A tap somewhere on the paper (on a line it fills the region picked last, or nothing).
        const cb::Vec3 centre = play->riPaper->transform().position();
        const cb::Vec2 world{centre.x + float(int(rng() % 1500) - 750), centre.y + float(int(rng() % 960) - 480)};
        const cb::Vec3 s = engine.camera().worldToScreen({world.x, world.y, 0});
        G_Data::Instance().nSelectColor = 1 + int(rng() % 38);
        engine.input().fingerDown(0, {s.x, s.y});
        frame();
        engine.input().fingerUp(0, {s.x, s.y});
        frame();
        if (steps() != last) {
            last = steps();
            report("S " + std::to_string(last) + " " + now());
        }
        const int rest = 72 + int(rng() % 48);
        for (int i = 0; i < rest; ++i) {
            frame();
            if (i % 30 == 0) report("F " + now());
        }
    }
}
