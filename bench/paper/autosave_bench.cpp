// What saving as the paper is used costs, on the whole app headless at 1920 x 1080 (the frames'
// own work: input, the tools, the autosave's hand-over; drawing is the same either way and left
// out), paced at 60 frames a second of wall time as a window runs:
//   1. a 10 s brush drag over sketch 1's largest region, autosave on and off: each frame's time,
//      median, 99th percentile and longest (the drag is saved every 3 s while it goes on);
//   2. 20 strokes of 0.5 s, each followed by 1.5 s of rest: from the stroke's end (the lift) and
//      from the hand-over to the writer to both files written and fsync'ed, median and worst;
//   3. 30 s of continuous painting (strokes of 2 s with a short lift between): bytes written, per
//      minute (the history's own name is a hard link to the file that waited, so it is counted once).
// Run pinned to one core, as `taskset -c 2 build/bench/autosave_bench`; say the machine's load.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/G_Data.h"
#include "paper/PaperWriter.h"
#include "paper/PlayMgr.h"
#include "services/AdSettings.h"
#include "os/Application.h"
#include "engine/Backend.h"
#include "testing/HeadlessBackend.h"
#include "engine/Engine.h"
#include "render/Resources.h"
#include "os/StorageSync.h"
#include "scene/AppScene.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"
#include "base/AppState.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double pick(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

std::atomic<uint64_t> bytesWritten{0};

struct App {
    cb::Engine* engine = nullptr;
    PlayMgr* play = nullptr;
    Clock::time_point next = Clock::now();
    std::vector<double> frames;
    // The hand-over times of the writer's tickets, and what was finished when.
    std::vector<std::pair<uint64_t, Clock::time_point>> handed, finished;

    App(const std::string& folder, bool autosave) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (::chdir(folder.c_str()) != 0) std::exit(2);
        G_Data::ResetForTest();
        G_SaveCtr::ResetForTest();
        cb::AdSettings::current().applyMode(cb::AdMode::Off);
        engine =
            &cb::Engine::create(std::make_unique<cb::HeadlessBackend>(1920, 1080), {.fixedFrameMs = 1000.0 / 60.0});
        scene::buildAppScene(*engine, 0, {.sketch = 1});
        for (int i = 0; i < 600 && !(play && play->nPaper == 1); ++i) {
            engine->step();
            if (cb::SceneObject* o = engine->findActive("PlayScreen")) play = o->getComponent<PlayMgr>();
        }
        if (!play) std::exit(3);
        play->m_bAutosave = autosave;
        G_Data::Instance().eSelectTool = G_Def::TOOLS::BRUSH;
        G_Data::Instance().nSelectColor = 7;
        next = Clock::now();
    }
    ~App() {
        PaperWriter::Instance().Drain();
        cb::Engine::shutdown();
    }
    // One frame of wall time: the step, timed, then the rest of the 16.7 ms.
    void frame() {
        auto& writer = PaperWriter::Instance();
        const uint64_t before = writer.LastTicket(0);
        const auto t0 = Clock::now();
        engine->step();
        const auto t1 = Clock::now();
        frames.push_back(ms(t1 - t0));
        if (writer.LastTicket(0) != before) handed.push_back({writer.LastTicket(0), t1});
        const auto done = writer.LastDone();
        if (done.first && (finished.empty() || finished.back().first != done.first)) finished.push_back(done);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    cb::Vec2 screenOf(cb::Vec2 paper) {
        const cb::Vec3 c = play->riPaper->transform().position();
        const cb::Vec3 s = engine->camera().worldToScreen({c.x + paper.x - 806.5f, c.y + paper.y - 521.0f, 0});
        return {s.x, s.y};
    }
    // A stroke of `n` frames round a circle in the sky of sketch 1 (its largest region).
    void stroke(int n, float phase) {
        auto at = [&](int i) {
            const float a = phase + float(i) * 0.05f;
            return screenOf({806.5f + 420.0f * std::cos(a), 880.0f + 60.0f * std::sin(a * 3.0f)});
        };
        engine->input().fingerDown(0, at(0));
        frame();
        for (int i = 1; i < n; ++i) {
            engine->input().fingerMove(0, at(i));
            frame();
        }
        engine->input().fingerUp(0, at(n - 1));
        frame();
    }
};

}  // namespace

int main() {
    cb::AppState state;  // what the app keeps for the run
    cb::Resources::setRoot(CB_BENCH_ASSET_DIR);
    cb::Application::setPersistentDataPath(".");
    char tmpl[] = "/tmp/cb-autosave-bench-XXXXXX";
    const std::string root = ::mkdtemp(tmpl);
    cb::StorageSync::setFlusher([](const std::string& path) {
        // The history's own name is a second name of the file that waited for its colouring.
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".undo") == 0) return;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) bytesWritten += uint64_t(st.st_size);
    });

    std::printf("1. a 10 s brush drag at 1920 x 1080, frame times in ms (3 runs each: median of runs [range])\n");
    for (bool on : {false, true}) {
        std::vector<double> med, p99, worst;
        int saves = 0;
        for (int rep = 0; rep < 3; ++rep) {
            App app(root + "/drag", on);
            app.stroke(600, float(rep));
            med.push_back(pick(app.frames, 0.5));
            p99.push_back(pick(app.frames, 0.99));
            worst.push_back(*std::max_element(app.frames.begin(), app.frames.end()));
            saves += int(app.handed.size());
        }
        std::printf(
            "   autosave %-3s: median %.3f [%.3f-%.3f]  p99 %.3f [%.3f-%.3f]  longest %.3f [%.3f-%.3f]  (%d saves "
            "handed over in 3 runs)\n",
            on ? "on" : "off", pick(med, 0.5), pick(med, 0), pick(med, 1), pick(p99, 0.5), pick(p99, 0), pick(p99, 1),
            pick(worst, 0.5), pick(worst, 0), pick(worst, 1), saves);
    }

    {
        App app(root + "/durable", true);
        std::vector<double> fromLift, fromHandOver;
        for (int s = 0; s < 20; ++s) {
            app.stroke(30, float(s) * 0.7f);
            const auto lift = Clock::now();
            const size_t handedBefore = app.handed.size();
            for (int i = 0; i < 90; ++i) app.frame();
            if (app.handed.size() == handedBefore) continue;
            const auto [ticket, at] = app.handed.back();
            for (const auto& [t, done] : app.finished)
                if (t == ticket) {
                    fromLift.push_back(ms(done - lift));
                    fromHandOver.push_back(ms(done - at));
                }
        }
        std::printf(
            "2. a stroke's end to its colouring and history fsync'ed, %zu strokes: from the lift median %.1f ms, "
            "worst %.1f; from the hand-over to the writer median %.1f ms, worst %.1f\n",
            fromLift.size(), pick(fromLift, 0.5), pick(fromLift, 1), pick(fromHandOver, 0.5), pick(fromHandOver, 1));
    }

    {
        App app(root + "/bytes", true);
        bytesWritten = 0;
        const auto t0 = Clock::now();
        for (int s = 0; s < 13; ++s) {
            app.stroke(120, float(s) * 0.9f);
            for (int i = 0; i < 18; ++i) app.frame();
        }
        PaperWriter::Instance().Drain();
        const double minutes = ms(Clock::now() - t0) / 60000.0;
        std::printf(
            "3. continuous painting for %.1f s: %.2f MB written, %.2f MB a minute (%zu saves; history %zu steps)\n",
            minutes * 60.0, double(bytesWritten) / 1e6, double(bytesWritten) / 1e6 / minutes, app.handed.size(),
            HistoryCtr::Instance().Get(0).listStep.size());
    }
    std::filesystem::remove_all(root);
    return 0;
}
