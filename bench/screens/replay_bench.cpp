// The replay of a 200-step colouring (the history's cap), frame by frame at 60 frames a second:
// the CPU time of each frame's replay work (walking the history back a budget at a time, then
// making the steps to come ready a share a frame, revealing what the time asks for and copying
// it into the paper-sized texture, as the detail view does; frames that wait for a step are
// counted, and how long the whole replay lasts) as median, 99th percentile and worst; then the time to make the replay's animated
// PNG and its size. Drawing the frame is the renderer's and is measured by frame_bench.
//
// The history: crayon-like strokes (a soft band 24 px wide along a line a few hundred px long),
// paint-bucket fills of rectangles and blobs up to a quarter of the paper, and three steps over
// the whole paper (a pattern paper, a clear to white, a fill), in a fixed pseudo-random order.
//
//   taskset -c N build/bench/replay_bench [steps]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/G_Def.h"
#include "render/Texture.h"
#include "screens/ReplayMovie.h"
#include "screens/SketchReplay.h"
#include "store/SketchHistory.h"
#include "base/AppState.h"

namespace {

constexpr int W = G_Def::SIZE::PAPER_WIDTH, H = G_Def::SIZE::PAPER_HEIGHT;

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Stats {
    double median, p99, worst;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::mt19937 rng(7);
    std::vector<cb::Rgba8> picture(size_t(W) * H, {255, 255, 255, 255});
    SketchHistory history;
    for (int s = 0; s < steps; ++s) {
        std::vector<cb::Rgba8> after = picture;
        const cb::Rgba8 colour{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
        const int kind = (s == steps / 4 || s == steps / 2 || s == steps * 3 / 4) ? 3 : int(rng() % 3);
        if (kind == 0) {  // a stroke
            const float x0 = float(rng() % W), y0 = float(rng() % H), a = float(rng() % 628) / 100.0f;
            const float len = 150.0f + float(rng() % 350);
            for (float t = 0; t < len; t += 1.0f)
                for (int dy = -12; dy <= 12; ++dy)
                    for (int dx = -12; dx <= 12; ++dx) {
                        const int x = int(x0 + std::cos(a) * t) + dx, y = int(y0 + std::sin(a) * t) + dy;
                        if (x < 0 || y < 0 || x >= W || y >= H || dx * dx + dy * dy > 144) continue;
                        after[size_t(y) * W + x] = colour;
                    }
        } else if (kind == 1) {  // a fill of a rectangle
            const int x0 = int(rng() % W), y0 = int(rng() % H), w = 50 + int(rng() % 700), h = 50 + int(rng() % 450);
            for (int y = y0; y < std::min(H, y0 + h); ++y)
                for (int x = x0; x < std::min(W, x0 + w); ++x) after[size_t(y) * W + x] = colour;
        } else if (kind == 2) {  // a fill of a blob
            const int cx = int(rng() % W), cy = int(rng() % H), r = 40 + int(rng() % 260);
            for (int y = std::max(0, cy - r); y < std::min(H, cy + r); ++y)
                for (int x = std::max(0, cx - r); x < std::min(W, cx + r); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) after[size_t(y) * W + x] = colour;
        } else {  // the whole paper: a pattern
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    after[size_t(y) * W + x] = {uint8_t(x * 3 + s), uint8_t(y * 5), uint8_t((x ^ y) + s), 255};
        }
        PaperStep step = PaperStep::Diff(picture.data(), after.data(), W, H, W, {0, 0, W, H});
        if (step.empty()) continue;
        history.Push(std::move(step));
        picture = std::move(after);
    }

    // The detail view's frames: prepare a budget a frame, then 0.5 s still, 9 s of steps, 0.8 s.
    cb::Texture paper(W, H);
    std::memcpy(paper.data(), picture.data(), picture.size() * sizeof(cb::Rgba8));
    std::vector<double> prepare, play;
    const double t0 = cpuMs();
    SketchReplay replay(picture, W, H, history);
    for (;;) {
        const double a = cpuMs();
        const bool done = replay.Prepare();
        prepare.push_back(cpuMs() - a);
        if (done) break;
    }
    // As the detail view: the steps to come made ready a share a frame, the clock waiting when
    // the next one is not ready yet.
    const double frameS = 1.0 / 60.0;
    double t = 0;
    size_t waited = 0;
    while (t < 10.3) {
        const double a = cpuMs();
        replay.PrepareAhead();
        if (replay.Ready((t + frameS - 0.5) / 9.0))
            t += frameS;
        else
            ++waited;
        const cb::IntRect r = replay.SeekTo((t - 0.5) / 9.0);
        for (int y = r.y; y < r.y + r.h; ++y)
            std::memcpy(paper.data() + size_t(y) * W + r.x, replay.Shown() + size_t(y) * W + r.x, size_t(r.w) * 4);
        if (!r.empty()) paper.upload(r);
        play.push_back(cpuMs() - a);
    }
    const double total = cpuMs() - t0;
    const bool same = std::memcmp(replay.Shown(), picture.data(), picture.size() * sizeof(cb::Rgba8)) == 0;
    const Stats p = stats(prepare), f = stats(play);
    std::printf("history: %zu steps, %zu bytes\n", history.listStep.size(), history.Bytes());
    std::printf("walk back: %zu frames, per frame median %.2f ms, worst %.2f ms\n", prepare.size(), p.median, p.worst);
    std::printf(
        "playing:   %zu frames (%zu waiting for a step), per frame median %.3f ms, p99 %.2f ms, worst %.2f ms\n",
        play.size(), waited, f.median, f.p99, f.worst);
    std::printf("the replay lasts %.1f s at 60 frames a second\n", double(prepare.size() + play.size()) / 60.0);
    std::printf("whole replay's CPU %.0f ms; last frame equals the colouring: %s\n", total, same ? "yes" : "NO");

    cb::Texture line(W, H);
    line.fill32({0, 0, 0, 0});
    for (int y = 0; y < H; y += 97)
        for (int x = 0; x < W; ++x) line.setPixel32(x, y, {40, 30, 50, 255});
    const double m0 = cpuMs();
    const std::vector<uint8_t> movie = ReplayMovie::Make(paper, line, history);
    uint64_t fnv = 1469598103934665603ull;  // the file's FNV-1a, to compare one build's file with another's
    for (uint8_t b : movie) fnv = (fnv ^ b) * 1099511628211ull;
    std::printf("animated PNG: %.0f ms of CPU, %zu bytes, FNV-1a %016llx\n", cpuMs() - m0, movie.size(),
                static_cast<unsigned long long>(fnv));
    return same ? 0 : 1;
}
