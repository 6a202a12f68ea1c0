// Speed of the sketch store: SavePaper of a 1613 x 1042 colouring with the PNG encode
// excluded and included, and Load_File of twelve stored colourings. Targets on the development
// machine: a save with its encode under 10 ms, all twelve loaded under 20 ms.
//
// Peers in the same run: a plain truncate-and-write of the same bytes (no temporary file, no
// fsync) and the same with one fsync, to show what the atomic replace costs.
//
// The colouring: when the generated assets are there, sketch 4's region map with every region
// filled from the palette as the paint bucket does (a fifth left white) and crayon strokes over
// it; otherwise a synthetic paper of Voronoi regions and strokes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "codecs/Png.h"
#include "store/NrbfWriter.h"
#include "store/StoreTestSupport.h"
#include "base/AppState.h"

#ifndef CB_BENCH_ASSET_DIR
#define CB_BENCH_ASSET_DIR ""
#endif

namespace {

constexpr int W = G_Def::SIZE::PAPER_WIDTH, H = G_Def::SIZE::PAPER_HEIGHT;

cb::Rgba8 paletteColour(uint32_t k) {
    const float hue = float(k % 38) / 38.0f * 6.0f;
    const float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
    float r = 0, g = 0, b = 0;
    switch (int(hue)) {
        case 0: r = 1, g = x; break;
        case 1: r = x, g = 1; break;
        case 2: g = 1, b = x; break;
        case 3: g = x, b = 1; break;
        case 4: r = x, b = 1; break;
        default: r = 1, b = x; break;
    }
    const float light = 0.35f + 0.1f * float(k % 5);
    auto c = [&](float v) { return uint8_t(std::lround(255.0f * (light + (1 - light) * v * 0.9f))); };
    return {c(r), c(g), c(b), 255};
}

// Region labels of the paper: from sketch 4's region map when present, else Voronoi cells.
// Label 0 = not colourable (under a line).
std::vector<int> regions(bool& real) {
    std::vector<int> label(size_t(W) * H, 0);
    const std::string map = std::string(CB_BENCH_ASSET_DIR) + "/sketch/0004/a.png";
    cb::Texture t(0, 0);
    real = std::filesystem::exists(map) && t.loadPng(storetest::readFile(map)) && t.width() == W && t.height() == H;
    if (real) {
        int next = 0;
        std::vector<int> stack;
        for (int start = 0; start < W * H; ++start) {
            const auto p = t.data()[start];
            if (label[size_t(start)] || p.r < 128 || p.a < 128) continue;
            ++next;
            stack.push_back(start);
            label[size_t(start)] = next;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                const int x = i % W, y = i / W;
                for (int n : {x > 0 ? i - 1 : -1, x < W - 1 ? i + 1 : -1, y > 0 ? i - W : -1, y < H - 1 ? i + W : -1}) {
                    if (n < 0 || label[size_t(n)]) continue;
                    const auto q = t.data()[n];
                    if (q.r < 128 || q.a < 128) continue;
                    label[size_t(n)] = next;
                    stack.push_back(n);
                }
            }
        }
        return label;
    }
    std::mt19937 rng(4);
    std::vector<std::pair<int, int>> seeds(90);
    for (auto& s : seeds) s = {int(rng() % W), int(rng() % H)};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int best = 0, second = 0;
            long bd = 1L << 60, sd = 1L << 60;
            for (int k = 0; k < int(seeds.size()); ++k) {
                const long dx = x - seeds[size_t(k)].first, dy = y - seeds[size_t(k)].second, d = dx * dx + dy * dy;
                if (d < bd)
                    sd = bd, second = best, bd = d, best = k;
                else if (d < sd)
                    sd = d, second = k;
            }
            (void)second;
            // A 3-pixel "line" where two cells meet.
            label[size_t(y) * W + x] = std::sqrt(double(sd)) - std::sqrt(double(bd)) < 3.0 ? 0 : best + 1;
        }
    return label;
}

// One colouring; `variant` changes the colours and strokes (twelve different sketches).
void paint(cb::Texture& paper, const std::vector<int>& label, uint32_t variant) {
    std::mt19937 rng(variant * 7919 + 1);
    std::vector<cb::Rgba8> colour(200000);
    for (auto& c : colour) c = rng() % 5 == 0 ? cb::Rgba8{255, 255, 255, 255} : paletteColour(rng());
    for (int i = 0; i < W * H; ++i)
        paper.data()[i] =
            label[size_t(i)] ? colour[size_t(label[size_t(i)]) % colour.size()] : cb::Rgba8{255, 255, 255, 255};
    // Crayon strokes: grainy dabs along wandering paths, confined to the region they start in.
    for (int stroke = 0; stroke < 40; ++stroke) {
        double x = rng() % W, y = rng() % H, dir = (rng() % 628) / 100.0;
        const int region = label[size_t(int(y)) * W + int(x)];
        if (!region) continue;
        const cb::Rgba8 c = paletteColour(rng());
        for (int step = 0; step < 400; ++step) {
            dir += ((rng() % 100) - 50) / 400.0;
            x += 3 * std::cos(dir);
            y += 3 * std::sin(dir);
            for (int dy = -9; dy <= 9; ++dy)
                for (int dx = -9; dx <= 9; ++dx) {
                    const int px = int(x) + dx, py = int(y) + dy;
                    if (px < 0 || py < 0 || px >= W || py >= H || dx * dx + dy * dy > 81) continue;
                    if (label[size_t(py) * W + px] != region || rng() % 3 == 0) continue;
                    paper.data()[size_t(py) * W + px] = c;
                }
        }
    }
}

struct World {
    storetest::TempDir assets{"cbbench-assets"};
    storetest::TempDir store{"cbbench-store"};
    cb::Texture paper{W, H};
    std::vector<uint8_t> png;
    std::vector<std::vector<uint8_t>> twelve;
    bool realMap = false;

    World() {
        storetest::writeStampAsset(assets.path());
        cb::Resources::setRoot(assets.str());
        cb::Application::setPlatform(cb::RuntimePlatform::Android);
        cb::Application::setPersistentDataPath(store.str());
        const auto label = regions(realMap);
        for (uint32_t i = 0; i < 12; ++i) {
            paint(paper, label, i);
            twelve.push_back(paper.encodePng());
        }
        paint(paper, label, 3);
        png = paper.encodePng();
        std::fprintf(
            stderr, "colouring: %s, PNG %zu bytes (twelve: %zu..%zu); store folder %s\n",
            realMap ? "sketch 4's region map" : "synthetic regions", png.size(),
            std::min_element(twelve.begin(), twelve.end(), [](auto& a, auto& b) { return a.size() < b.size(); })
                ->size(),
            std::max_element(twelve.begin(), twelve.end(), [](auto& a, auto& b) { return a.size() < b.size(); })
                ->size(),
            store.str().c_str());
    }
};
World& world() {
    static World w;
    return w;
}

void BM_SavePaper_EncodeExcluded(benchmark::State& state) {
    auto& w = world();
    G_Data::Instance().arrSketch[3].txbyte = w.png;
    for (auto _ : state) G_SaveCtr::Instance().SavePaper(3);
    state.counters["png_bytes"] = double(w.png.size());
}
BENCHMARK(BM_SavePaper_EncodeExcluded)->Unit(benchmark::kMillisecond);

void BM_SavePaper_EncodeIncluded(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        G_Data::Instance().arrSketch[3].txbyte = w.paper.encodePng();
        G_SaveCtr::Instance().SavePaper(3);
    }
}
BENCHMARK(BM_SavePaper_EncodeIncluded)->Unit(benchmark::kMillisecond);

void BM_EncodeOnly(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) benchmark::DoNotOptimize(w.paper.encodePng());
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);

void BM_Load_File_Twelve(benchmark::State& state) {
    auto& w = world();
    auto& d = G_Data::Instance();
    size_t total = 0;
    for (int i = 0; i < 12; ++i) {
        d.arrSketch[size_t(i)].txbyte = w.twelve[size_t(i)];
        G_SaveCtr::Instance().SavePaper(i);
        total += w.twelve[size_t(i)].size();
    }
    G_SaveCtr::Instance().Save_AdOpenSketch();
    for (auto _ : state) {
        benchmark::DoNotOptimize(G_SaveCtr::Instance().Load_File());
        if (!G_SaveCtr::Instance().lastLoadFailures().empty()) state.SkipWithError("a file failed to load");
    }
    state.counters["bytes"] = double(total);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_Load_File_Twelve)->Unit(benchmark::kMillisecond);

// --- peers ---------------------------------------------------------------------------------

void plainWrite(const std::string& path, const std::vector<uint8_t>& bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    if (sync) ::fsync(fd);
    ::close(fd);
}

void BM_Peer_PlainWrite(benchmark::State& state) {
    auto& w = world();
    const auto file = store::NrbfWriter::encode(Sketch_Info{w.png});
    const std::string path = w.store.str() + "/peer.df";
    for (auto _ : state) plainWrite(path, file, false);
}
BENCHMARK(BM_Peer_PlainWrite)->Unit(benchmark::kMillisecond);

void BM_Peer_PlainWriteFsync(benchmark::State& state) {
    auto& w = world();
    const auto file = store::NrbfWriter::encode(Sketch_Info{w.png});
    const std::string path = w.store.str() + "/peer.df";
    for (auto _ : state) plainWrite(path, file, true);
}
BENCHMARK(BM_Peer_PlainWriteFsync)->Unit(benchmark::kMillisecond);

}  // namespace

// What the app keeps, for the whole run of the benchmarks.
static cb::AppState gState;

BENCHMARK_MAIN();
