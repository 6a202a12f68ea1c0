// Undo history benchmark, on the generated sketches through the real canvas.
//
//   history_bench [google-benchmark flags]
//
// 1. Recording a step at release (PlayMgr::EndStep: the difference with the step base, its PNG,
//    the base catching up): a long crayon stroke, a long brush stroke (blended colour over the
//    strokes before it), a fill of the largest region of sketch 4, the clear of sketch 4 with
//    every region filled, and
//    the clear of a paper covered in soft brush-like colour (the worst case: nothing repeats).
// 2. Undo and redo of each of these, upload included: the step decoded and applied to the paper
//    and its base, the upload call, and the copy of the uploaded rectangle into a staging buffer,
//    which is what the renderer does with it.
// 3. The same difference pictures compressed by libdeflate (levels 2 and 6, no row filter)
//    through the same PNG writer: the general-purpose peer of our own run-and-row deflate.
// 4. The finder's count on every sketch with the paper all white (every mask pixel read, the
//    slowest case) and all coloured.
// 5. Memory of 100 typical steps on sketch 4 (70 crayon and marker strokes, 20 fills, 10 brush
//    strokes), against keeping each step's rectangle before and after uncompressed, and against
//    a copy of the whole paper per step.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "PaperBenchScene.h"
#include "core/G_Data.h"
#include "core/G_Function.h"
#include "paper/PlaySpotFinder.h"
#include "codecs/Png.h"
#include "render/Resources.h"
#include "store/HistoryCtr.h"
#include "base/AppState.h"

namespace {

constexpr int kW = G_Def::SIZE::PAPER_WIDTH;
constexpr int kH = G_Def::SIZE::PAPER_HEIGHT;

PaperBenchScene* g_scene = nullptr;
std::vector<cb::Rgba8> g_staging(size_t(kW) * size_t(kH));
std::vector<cb::Rgba8> g_soft;  // a paper of soft colour, nothing repeating
std::vector<cb::Rgba8> g_flat;  // sketch 4 with every region filled, each in its own colour

PlayMgr& pm() { return *g_scene->pm; }

// The largest region of the open sketch (looked up once per sketch).
std::shared_ptr<PlayMgr::Part_Info> largestPart() {
    static std::shared_ptr<PlayMgr::Part_Info> best;
    static const void* list = nullptr;
    if (list != pm().listPaperPart->data() || !best) {
        best.reset();
        for (const auto& p : *pm().listPaperPart)
            if (!best || p->tx->count() > best->tx->count()) best = p;
        list = pm().listPaperPart->data();
    }
    return best;
}

// The renderer's share of an upload: copy the pending rectangle out.
void takeUpload() {
    const cb::IntRect r = pm().txPaper->takePendingRect();
    for (int y = 0; y < r.h; ++y)
        std::memcpy(g_staging.data() + size_t(y) * size_t(r.w),
                    pm().txPaper->data() + size_t(r.y + y) * size_t(kW) + size_t(r.x), size_t(r.w) * sizeof(cb::Rgba8));
}

// A long crayon (or brush) stroke across the largest region: 80 stamps along 800 paper pixels.
void paintStroke(int colour, bool brush = false) {
    auto& data = G_Data::Instance();
    data.eSelectTool = brush ? G_Def::TOOLS::BRUSH : G_Def::TOOLS::CRAYON;
    data.txBrush = cb::Resources::loadTexture(brush ? "menu/palette/texture/03" : "menu/palette/texture/01");
    std::fill(pm().bReDrawCtr.begin(), pm().bReDrawCtr.end(), uint8_t(0));
    data.nSelectColor = colour;
    auto part = largestPart();
    pm().cPickPart = part;
    const cb::Vec2 c = part->rt.center();
    const float x0 = c.x - 400, y0 = c.y;
    for (int i = 0; i < 40; ++i) {
        const float t = float(i) / 40.0f;
        const cb::Vec2 p{x0 + 800.0f * t, y0 + 60.0f * std::sin(t * 12.0f)};
        const cb::Vec2 q{x0 + 800.0f * t + 10, y0 + 60.0f * std::sin(t * 12.0f + 0.15f)};
        if (brush) {
            pm().DoDrawing_Brush(p, false);
            pm().DoDrawing_Brush(q, i == 39);
        } else {
            pm().DoDrawing_STD(p, false);
            pm().DoDrawing_STD(q, i == 39);
        }
    }
    pm().txPaper->takePendingRect();
}

void paintFill(int colour) {
    G_Data::Instance().eSelectTool = G_Def::TOOLS::PAINT;
    G_Data::Instance().nSelectColor = colour;
    pm().cPickPart = largestPart();
    pm().DoDrawing_Paint({0, 0});
    pm().txPaper->takePendingRect();
}

// Sets the paper and its base to a coloured picture and clears the paper: one whole-paper step.
void paintClear(const std::vector<cb::Rgba8>& picture) {
    std::copy(picture.begin(), picture.end(), pm().txPaper->data());
    std::copy(picture.begin(), picture.end(), pm().txStepBase->data());
    pm().DoClear_Paper();  // records the step itself; undone below before timing
    pm().txPaper->takePendingRect();
}

// White paper and an empty history, as a sketch opened for the first time.
void freshPaper() {
    pm().txPaper->fill32({255, 255, 255, 255});
    pm().txStepBase->fill32({255, 255, 255, 255});
    pm().rtStep = {};
    HistoryCtr::Instance().Get(3).Clear();
}

enum class Kind { Stroke, BrushStroke, Fill, Clear, ClearFlat };
const char* kindName(Kind k) {
    return k == Kind::Stroke        ? "stroke"
           : k == Kind::BrushStroke ? "brush-stroke"
           : k == Kind::Fill        ? "fill"
           : k == Kind::Clear       ? "clear-soft"
                                    : "clear-flat";
}
const std::vector<cb::Rgba8>& clearedPicture(Kind k) { return k == Kind::Clear ? g_soft : g_flat; }

void prepare(Kind k, int i) {
    if (k == Kind::Stroke) paintStroke(5 + (i & 1));
    if (k == Kind::BrushStroke) paintStroke(5 + (i & 1), true);
    if (k == Kind::Fill) paintFill(5 + (i & 1));
}

void BM_Record(benchmark::State& state, Kind k) {
    freshPaper();
    int i = 0;
    size_t bytes = 0;
    cb::IntRect rect;
    for (auto _ : state) {
        state.PauseTiming();
        if (k == Kind::Clear || k == Kind::ClearFlat) {
            const auto& picture = clearedPicture(k);
            std::copy(picture.begin(), picture.end(), pm().txStepBase->data());
            pm().txPaper->fill32({255, 255, 255, 255});
            pm().rtStep = {0, 0, kW, kH};
        } else {
            prepare(k, i++);
        }
        state.ResumeTiming();
        pm().EndStep();
        state.PauseTiming();
        const auto& h = HistoryCtr::Instance().Get(3);
        bytes = h.listStep.empty() ? 0 : h.listStep.back().png.size();
        rect = h.listStep.empty() ? cb::IntRect{} : h.listStep.back().rt;
        state.ResumeTiming();
    }
    state.counters["step_bytes"] = double(bytes);
    state.counters["rect_px"] = double(rect.w) * rect.h;
}

// One undo (odd) or redo (even) per iteration of the step recorded in set-up.
void BM_UndoRedo(benchmark::State& state, Kind k, bool undo) {
    freshPaper();
    if (k == Kind::Clear || k == Kind::ClearFlat) {
        paintClear(clearedPicture(k));
    } else {
        prepare(k, 0);
        pm().EndStep();
    }
    for (auto _ : state) {
        if (!undo) {
            state.PauseTiming();
            pm().DoUndo();
            takeUpload();
            state.ResumeTiming();
        }
        if (undo ? !pm().DoUndo() : !pm().DoRedo()) {
            state.SkipWithError("nothing to undo or redo");
            break;
        }
        takeUpload();
        if (undo) {
            state.PauseTiming();
            pm().DoRedo();
            takeUpload();
            state.ResumeTiming();
        }
    }
}

// The difference of the soft paper against white, compressed by our writer and by libdeflate.
void BM_CompressClear(benchmark::State& state, int level) {
    std::vector<cb::Rgba8> diff(g_soft.size());
    for (size_t i = 0; i < diff.size(); ++i)
        diff[i] = {uint8_t(g_soft[i].r ^ 255), uint8_t(g_soft[i].g ^ 255), uint8_t(g_soft[i].b ^ 255),
                   uint8_t(g_soft[i].a ^ 255)};
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = cb::png::encode(reinterpret_cast<const uint8_t*>(diff.data()), kW, kH, std::ptrdiff_t(kW) * 4,
                                   {.level = level});
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(bytes);
}

void BM_Finder(benchmark::State& state, int number, bool white) {
    g_scene->open(number);
    if (!white) pm().txPaper->fill32({20, 120, 240, 255});
    size_t count = 0;
    for (auto _ : state) {
        auto spots = PlaySpotFinder::WhiteParts(*pm().listPaperPart, *pm().txPaper);
        count = spots.size();
        benchmark::DoNotOptimize(spots.data());
    }
    state.counters["regions"] = double(pm().listPaperPart->size());
    state.counters["spots"] = double(count);
}

// 100 typical steps on sketch 4; prints what they hold.
void measureMemory() {
    g_scene->open(4);
    auto& hc = HistoryCtr::Instance();
    freshPaper();
    std::mt19937 rng(7);
    auto& data = G_Data::Instance();
    const auto parts = *pm().listPaperPart;
    size_t raw = 0;
    for (int s = 0, kept = 0; kept < 100; ++s) {
        const auto& part = parts[size_t(rng() % parts.size())];
        pm().cPickPart = part;
        data.nSelectColor = 1 + int(rng() % 38);
        if (s % 10 < 2) {
            pm().DoDrawing_Paint({0, 0});
        } else {
            const bool brush = s % 10 == 2;
            data.eSelectTool = brush ? G_Def::TOOLS::BRUSH : (s % 2 ? G_Def::TOOLS::CRAYON : G_Def::TOOLS::MARKER);
            data.txBrush = cb::Resources::loadTexture(brush ? "menu/palette/texture/03" : "menu/palette/texture/01");
            const cb::Rect& rt = part->rt;
            float x = rt.x + rt.w * 0.5f, y = rt.y + rt.h * 0.5f;
            const int moves = 10 + int(rng() % 30);
            for (int m = 0; m < moves; ++m) {
                x += float(int(rng() % 41) - 20);
                y += float(int(rng() % 41) - 20);
                if (brush)
                    pm().DoDrawing_Brush({x, y}, m == moves - 1);
                else
                    pm().DoDrawing_STD({x, y}, m == moves - 1);
            }
        }
        const cb::IntRect r = pm().rtStep;
        if (pm().EndStep()) {
            raw += size_t(r.w) * size_t(r.h) * 4 * 2;
            ++kept;
        }
    }
    const auto& h = hc.Get(3);
    size_t png = 0;
    for (const auto& st : h.listStep) png += st.png.size();
    std::printf(
        "100 typical steps on sketch 4: %zu steps, %.1f KB in memory (%.1f KB of step pictures, "
        "file %.1f KB); before and after uncompressed: %.1f MB; a paper copy per step: %.1f MB\n\n",
        h.listStep.size(), double(h.Bytes()) / 1024, double(png) / 1024, double(h.Encode().size()) / 1024,
        double(raw) / 1e6, 100.0 * kW * kH * 4 / 1e6);
    hc.Get(3).Clear();
}

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    // Opening sketches reads and writes the store folder under the working folder: an empty one.
    std::string folder = (std::filesystem::temp_directory_path() / "cbhistory.XXXXXX").string();
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) {
        std::perror("history_bench: no working folder");
        return 1;
    }
    PaperBenchScene scene;
    g_scene = &scene;
    scene.open(4);
    // Soft colour: a smooth gradient with a little noise, as overlapping brush strokes leave it.
    g_soft.resize(size_t(kW) * size_t(kH));
    std::mt19937 rng(3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            g_soft[size_t(y) * kW + x] = {uint8_t(120 + x / 16 + rng() % 6), uint8_t(60 + y / 8 + rng() % 6),
                                          uint8_t(200 - x / 20 + rng() % 6), 255};
    scene.open(4);
    g_flat.assign(size_t(kW) * size_t(kH), {255, 255, 255, 255});
    int k = 0;
    for (const auto& part : *scene.pm->listPaperPart) {
        const cb::Color c = scene.palette->GetPalettColor(1 + (k++ % 38));
        for (int y = 0; y < int(part->rt.h); ++y)
            for (int x = 0; x < int(part->rt.w); ++x)
                if (part->tx->inside(x, y))
                    g_flat[size_t(int(part->rt.y) + y) * kW + size_t(int(part->rt.x) + x)] = cb::toRgba8(c);
    }
    measureMemory();
    scene.open(4);

    for (Kind k : {Kind::Stroke, Kind::BrushStroke, Kind::Fill, Kind::ClearFlat, Kind::Clear}) {
        benchmark::RegisterBenchmark((std::string("Record/") + kindName(k)).c_str(), BM_Record, k)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Undo/") + kindName(k)).c_str(), BM_UndoRedo, k, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Redo/") + kindName(k)).c_str(), BM_UndoRedo, k, false)
            ->Unit(benchmark::kMillisecond);
    }
    for (int level : {1, 2, 6})
        benchmark::RegisterBenchmark(
            ("CompressClear/" + std::string(level == 1 ? "ours" : "libdeflate" + std::to_string(level))).c_str(),
            BM_CompressClear, level)
            ->Unit(benchmark::kMillisecond);
    for (int n = 1; n <= 12; ++n) {
        benchmark::RegisterBenchmark(("FinderCount/white/sketch" + std::to_string(n)).c_str(), BM_Finder, n, true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("FinderCount/coloured/sketch4", BM_Finder, 4, false)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pm().nPaper = 0;  // nothing to store on the way out
    std::filesystem::remove_all(folder);
    return 0;
}
