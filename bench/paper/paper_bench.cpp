// Sketch paper benchmark.
//
//   paper_bench [google-benchmark flags] [extra region-map PNG files...]
//
// 1. Peak memory after opening all twelve sketches one after the other (measured first, so the
//    high-water mark belongs to that alone), and the memory of each sketch's masks.
// 2. Segmentation of every map, ours (labelling, masks and region records, as the loader builds
//    them) side by side with OpenCV's connectedComponentsWithStats and connectedComponents
//    (4-connectivity, one thread, CV_32S labels) on the same map in the same run; the OpenCV
//    input is the binary "white" image of the map, made outside the timing. A table at the end
//    gives per map the region count, both ratios and the longest of the loader's five frames.
//    Two imported sketches go through the same loader (sketch numbers 13 and 14, from a data
//    folder made for the run): the bench's 12-megapixel photo of the test drawing, and sketch 4's
//    line art printed and photographed the same way (uneven light, a shadow, noise, JPEG q90),
//    so the loader's frames for an import stand beside the twelve's.
// 3. One drag event of 100 paper pixels with each tool on sketch 4's largest region, upload
//    included: the stamps, the upload call and the copy of the uploaded rectangle into a staging
//    buffer, which is what the renderer does with it.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "PaperBenchScene.h"
#include "core/G_Data.h"
#include "core/G_Function.h"
#include "library/SketchLibrary.h"
#include "paper/PaperFiles.h"
#include "paper/RegionSegmenter.h"
#include "import/ImportJob.h"
#include "library/ImportedSketches.h"
#include "render/Resources.h"
#include "store/G_SaveCtr.h"
#include "support/ImportFixtures.h"
#include "support/TempDir.h"
#include "base/AppState.h"

namespace {

namespace fs = std::filesystem;

struct MapCase {
    std::string name;
    cb::TexturePtr rgba;
    cv::Mat white;  // CV_8U, 255 where the map is pure white
    int regions = 0;
    double longestBandMs = 0;
    double longestBandMinMs = 0, longestBandMaxMs = 0;  // over the runs
    std::array<double, 5> bands{};
};
std::vector<MapCase> g_maps;

long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    return -1;
}

cv::Mat whiteImage(const cb::Texture& t) {
    cv::Mat m(t.height(), t.width(), CV_8U);
    for (int y = 0; y < t.height(); ++y) {
        const cb::Rgba8* row = t.data() + size_t(y) * size_t(t.width());
        uint8_t* out = m.ptr<uint8_t>(y);
        for (int x = 0; x < t.width(); ++x) out[x] = row[x] == cb::Rgba8{255, 255, 255, 255} ? 255 : 0;
    }
    return m;
}

const std::array<int, 5> kBands{208, 416, 624, 832, 1042};

// What the loader does over its five frames, without the frames: label, then build every region's
// mask and record.
PlayMgr::Part_List segmentAll(RegionSegmenter& s, const cb::Texture& map) {
    s.Label(map.data(), map.width(), map.height(), 10, kBands);
    PlayMgr::Part_List list;
    list.reserve(s.regions().size());
    for (const auto& r : s.regions()) {
        auto p = std::make_shared<PlayMgr::Part_Info>();
        p->tx = s.BuildMask(r);
        p->rt = {float(r.left), float(r.bottom), float(r.right - r.left + 1), float(r.top - r.bottom + 1)};
        list.push_back(std::move(p));
    }
    return list;
}

void BM_Ours(benchmark::State& state, size_t i) {
    RegionSegmenter s;
    for (auto _ : state) {
        auto list = segmentAll(s, *g_maps[i].rgba);
        benchmark::DoNotOptimize(list.data());
        g_maps[i].regions = int(list.size());
    }
    state.counters["regions"] = g_maps[i].regions;
}

void BM_CvStats(benchmark::State& state, size_t i) {
    cv::Mat labels, stats, centroids;
    for (auto _ : state) {
        int n = cv::connectedComponentsWithStats(g_maps[i].white, labels, stats, centroids, 4, CV_32S, cv::CCL_DEFAULT);
        benchmark::DoNotOptimize(n);
    }
}

void BM_Cv(benchmark::State& state, size_t i) {
    cv::Mat labels;
    for (auto _ : state) {
        int n = cv::connectedComponents(g_maps[i].white, labels, 4, CV_32S, cv::CCL_DEFAULT);
        benchmark::DoNotOptimize(n);
    }
}

// The drag benchmark's screen: sketch 4 open, its largest region picked, palette colour 5, a
// pattern paper in the box, the finger down.
PaperBenchScene* g_scene = nullptr;
std::vector<cb::Rgba8> g_staging;

void BM_Drag(benchmark::State& state, G_Def::TOOLS tool) {
    auto& data = G_Data::Instance();
    PlayMgr& pm = *g_scene->pm;
    data.eSelectTool = tool;
    const char* stamp = tool == G_Def::TOOLS::CRAYON   ? "menu/palette/texture/01"
                        : tool == G_Def::TOOLS::MARKER ? "menu/palette/texture/02"
                        : tool == G_Def::TOOLS::BRUSH  ? "menu/palette/texture/03"
                        : tool == G_Def::TOOLS::ERASER ? "menu/palette/texture/04"
                                                       : "menu/palette/texture/09";
    data.txBrush = cb::Resources::loadTexture(stamp);
    const cb::Vec2 pointer = G_Function::Instance().GetMousePos().xy();
    long uploaded = 0;
    for (auto _ : state) {
        if (tool == G_Def::TOOLS::BRUSH) {
            // Every event blends fresh pixels: the flags are cleared outside the timing.
            state.PauseTiming();
            std::fill(pm.bReDrawCtr.begin(), pm.bReDrawCtr.end(), uint8_t(0));
            pm.nReDrawCtrCount = 0;
            state.ResumeTiming();
        }
        pm.vLastPos = {pointer.x - 100.0f, pointer.y};
        pm.OnDrawing_Drag();
        // The renderer's share of the upload: copy the changed rectangle out.
        const cb::IntRect r = pm.txPaper->takePendingRect();
        for (int y = 0; y < r.h; ++y)
            std::memcpy(g_staging.data() + size_t(y) * size_t(r.w),
                        pm.txPaper->data() + size_t(r.y + y) * size_t(pm.txPaper->width()) + size_t(r.x),
                        size_t(r.w) * sizeof(cb::Rgba8));
        uploaded = long(r.w) * r.h;
    }
    state.counters["upload_px"] = double(uploaded);
}

void measureMemory() {
    const long before = statusKb("VmHWM:");
    {
        PaperBenchScene scene;
        size_t rgbaTotal = 0, byteTotal = 0;
        std::printf("%-10s %8s %14s %14s %12s\n", "sketch", "regions", "masks (bytes)", "as RGBA", "background");
        for (int n = 1; n <= 12; ++n) {
            scene.open(n);
            size_t bytes = 0, biggest = 0;
            for (const auto& p : *scene.pm->listPaperPart) {
                bytes += p->tx->byteSize();
                biggest = std::max(biggest, p->tx->byteSize());
            }
            rgbaTotal += bytes * 4;
            byteTotal += bytes;
            std::printf("sketch %02d  %8zu %14zu %14zu %12zu\n", n, scene.pm->listPaperPart->size(), bytes, bytes * 4,
                        biggest);
        }
        std::printf("mask bytes per sketch, mean: %.2f MB (RGBA masks would be %.2f MB)\n",
                    double(byteTotal) / 12 / 1e6, double(rgbaTotal) / 12 / 1e6);
        scene.pm->nPaper = 0;  // nothing to store on the way out
        std::printf("peak memory after opening all twelve sketches in turn: %.1f MB (process start %.1f MB)\n\n",
                    double(statusKb("VmHWM:")) / 1024, double(before) / 1024);
    }
}

// Sketch `number`'s line art as a person would print it: grey on white, top row first.
picture_import::GrayPicture printed(int number) {
    const cb::TexturePtr line = SketchLibrary::ReadPicture(SketchRef::Book(number), SketchLibrary::Picture::Line);
    picture_import::GrayPicture g{line->width(), line->height(), {}};
    g.v.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const cb::Rgba8 p = line->getPixel32(x, g.height - 1 - y);
            const int lum = (p.r * 77 + p.g * 150 + p.b * 29) >> 8;
            g.v[size_t(y) * g.width + x] = uint8_t(255 - ((255 - lum) * p.a + 127) / 255);
        }
    return g;
}

// Imports both photos into `folder`; their maps join g_maps as "import13-..." and "import14-...".
void addImports(const std::string& folder) {
    G_SaveCtr::Instance().t_FilePath = folder;
    const std::pair<const char*, picture_import::GrayPicture> photos[] = {
        {"drawing", importfix::photograph(importfix::drawing(2.68, 0, 20, 235))},
        {"sketch04", importfix::photograph(picture_import::fitInto(printed(4), 4323, 2793))},
    };
    for (const auto& [name, photo] : photos) {
        const std::string file = folder + name + ".jpg";
        const std::vector<uint8_t> bytes = importfix::jpeg(photo, 90);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const int k = ImportJob::ImportFile(folder, file);
        MapCase m;
        m.name = "import" + std::to_string(G_Def::MAX::SKETCH + k) + "-" + name;
        m.rgba = SketchLibrary::ReadPicture(SketchRef::Own(k), SketchLibrary::Picture::Map);
        m.white = whiteImage(*m.rgba);
        g_maps.push_back(std::move(m));
    }
}

void measureBands() {
    // The loader's five frames on each map, the slowest band of the median run.
    for (auto& m : g_maps) {
        std::vector<std::array<double, 5>> runs;
        for (int rep = 0; rep < 15; ++rep) {
            PaperBenchScene scene;
            // The canvas is created once per run of the app; the first visit's creation is not a
            // band's work.
            scene.play->setActive(true);
            scene.play->setActive(false);
            // The map goes in through the asset root when it is one of the sketches; an extra map is
            // labelled band by band the same way through a copy of the loader's work.
            std::array<double, 5> t{};
            if (m.name.rfind("sketch", 0) == 0 || m.name.rfind("import", 0) == 0) {
                const int n = std::stoi(m.name.substr(6));
                scene.loading->setActive(true);
                scene.loader->Init_Paper(n);
                for (int b = 0; b < 5; ++b) {
                    auto t0 = std::chrono::steady_clock::now();
                    scene.loader->update();
                    t[size_t(b)] =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                }
            } else {
                RegionSegmenter s;
                auto t0 = std::chrono::steady_clock::now();
                auto list = segmentAll(s, *m.rgba);
                t[0] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            }
            scene.pm->nPaper = 0;
            runs.push_back(t);
        }
        std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) {
            return *std::max_element(a.begin(), a.end()) < *std::max_element(b.begin(), b.end());
        });
        const auto& med = runs[runs.size() / 2];
        m.longestBandMs = *std::max_element(med.begin(), med.end());
        m.longestBandMinMs = *std::max_element(runs.front().begin(), runs.front().end());
        m.longestBandMaxMs = *std::max_element(runs.back().begin(), runs.back().end());
        m.bands = med;
    }
}

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;  // in the benchmarks' time unit (ms)
};

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    cb::Resources::setRoot(CB_BENCH_ASSET_DIR);

    measureMemory();

    for (int n = 1; n <= 12; ++n) {
        const std::string path = SketchLibrary::BookFolder(n) + "a";
        MapCase m;
        char name[16];
        std::snprintf(name, sizeof name, "sketch%02d", n);
        m.name = name;
        m.rgba = cb::Resources::readTexture(path);
        m.white = whiteImage(*m.rgba);
        g_maps.push_back(std::move(m));
    }
    for (int i = 1; i < argc; ++i) {
        const fs::path file = fs::absolute(argv[i]);
        cb::Resources::setRoot(file.parent_path().string());
        MapCase m;
        m.name = file.filename().string();
        try {
            m.rgba = cb::Resources::readTexture(file.stem().string());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        m.white = whiteImage(*m.rgba);
        g_maps.push_back(std::move(m));
    }
    cb::Resources::setRoot(CB_BENCH_ASSET_DIR);
    cbtest::TempDir data("cbpaperbench");
    addImports(data.str() + "/");

    for (size_t i = 0; i < g_maps.size(); ++i) {
        benchmark::RegisterBenchmark(("segment/ours/" + g_maps[i].name).c_str(), BM_Ours, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("segment/cv_stats/" + g_maps[i].name).c_str(), BM_CvStats, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("segment/cv/" + g_maps[i].name).c_str(), BM_Cv, i)->Unit(benchmark::kMillisecond);
    }
    const std::pair<const char*, G_Def::TOOLS> tools[] = {{"crayon", G_Def::TOOLS::CRAYON},
                                                          {"marker", G_Def::TOOLS::MARKER},
                                                          {"brush", G_Def::TOOLS::BRUSH},
                                                          {"eraser", G_Def::TOOLS::ERASER},
                                                          {"pattern", G_Def::TOOLS::PATTERN}};
    for (auto [name, tool] : tools)
        benchmark::RegisterBenchmark((std::string("drag100/") + name).c_str(), BM_Drag, tool)
            ->Unit(benchmark::kMillisecond);

    // The drag screen.
    auto dragScene = std::make_unique<PaperBenchScene>();
    PaperBenchScene& scene = *dragScene;
    g_scene = &scene;
    scene.open(4);
    std::shared_ptr<PlayMgr::Part_Info> biggest;
    for (const auto& p : *scene.pm->listPaperPart)
        if (!biggest || p->tx->count() > biggest->tx->count()) biggest = p;
    scene.pm->cPickPart = biggest;
    scene.palette->GetPalettColor(1);
    scene.palette->ColorTable.assign(Play_MenuPaletteBox::MAX_COLOR, cb::Color(0.8f, 0.3f, 0.2f, 1));
    if (!scene.palette->txSelectPatten)
        scene.palette->txSelectPatten = cb::Resources::readTexture("menu/palette/texture_paper/05");
    G_Data::Instance().nSelectColor = 5;
    // The finger rests at the middle of the region's box, a drag moves 100 px to it from the left.
    const cb::Vec2 mid{biggest->rt.x + biggest->rt.w * 0.5f, biggest->rt.y + biggest->rt.h * 0.5f};
    const cb::Vec3 world{mid.x - 806.5f, mid.y - 521.0f, 0};
    const cb::Vec3 screen = scene.engine->camera().worldToScreen(world);
    scene.engine->input().fingerDown(0, {screen.x, screen.y});
    scene.engine->step();
    g_staging.resize(size_t(G_Def::SIZE::PAPER_WIDTH) * G_Def::SIZE::PAPER_HEIGHT);

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    scene.pm->nPaper = 0;
    g_scene = nullptr;
    dragScene.reset();

    measureBands();
    std::printf("\n%-22s %8s %10s %10s %10s %12s %10s %14s %16s\n", "map", "regions", "ours ms", "stats ms", "cc ms",
                "ours/stats", "ours/cc", "longest band", "its range (15)");
    for (const auto& m : g_maps) {
        auto t = [&](const char* kind) {
            auto it = reporter.times.find(std::string("segment/") + kind + "/" + m.name);
            return it == reporter.times.end() ? 0.0 : it->second;
        };
        const double ours = t("ours"), stats = t("cv_stats"), cc = t("cv");
        std::printf("%-22s %8d %10.3f %10.3f %10.3f %12.2f %10.2f %11.3f ms %7.3f-%.3f ms\n", m.name.c_str(), m.regions,
                    ours, stats, cc, stats > 0 ? ours / stats : 0.0, cc > 0 ? ours / cc : 0.0, m.longestBandMs,
                    m.longestBandMinMs, m.longestBandMaxMs);
    }
    std::printf("\nthe loader's five frames, ms (the fifth includes the canvas's Init_Paper):\n");
    for (const auto& m : g_maps)
        std::printf("%-22s %7.3f %7.3f %7.3f %7.3f %7.3f\n", m.name.c_str(), m.bands[0], m.bands[1], m.bands[2],
                    m.bands[3], m.bands[4]);
    benchmark::Shutdown();
    return 0;
}
