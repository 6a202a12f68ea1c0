// Texture uploads through the SDL offscreen (software) renderer: the whole paper, and a 64 x 64
// changed rectangle of it, each followed by the frame that draws it. The frame without an
// upload is the baseline they sit beside.
//
//   build-*/bench/platform_upload_bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Colouring.h"
#include "engine/Engine.h"
#include "ui/RawImage.h"
#include "platform/sdl/SdlBackend.h"
#include "base/AppState.h"

namespace {

struct Paper {
    Paper() {
        engine = &cb::Engine::create(cb::createSdlBackend({.offscreen = true, .width = 1280, .height = 720}),
                                     {.fixedFrameMs = 1000.0 / 60});
        texture = std::make_shared<cb::Texture>(benchpaper::kWidth, benchpaper::kHeight);
        const auto px = benchpaper::flatColouring();
        std::memcpy(texture->data(), px.data(), px.size());
        cb::SceneObject& obj = engine->createObject("Paper");
        obj.transform().setSizeDelta({float(benchpaper::kWidth), float(benchpaper::kHeight)});
        obj.addComponent<cb::RawImage>().setTexture(texture);
        texture->upload();
        engine->render();  // the renderer's copy exists from here on
    }
    ~Paper() { cb::Engine::shutdown(); }
    cb::Engine* engine;
    cb::TexturePtr texture;
};

void BM_FrameNoUpload(benchmark::State& state) {
    Paper p;
    for (auto _ : state) p.engine->render();
}

void BM_UploadWholePaper(benchmark::State& state) {
    Paper p;
    uint8_t shade = 0;
    for (auto _ : state) {
        p.texture->data()[0].r = shade++;
        p.texture->upload();
        p.engine->render();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * benchpaper::kWidth * benchpaper::kHeight * 4);
}

void BM_UploadRect64(benchmark::State& state) {
    Paper p;
    int i = 0;
    for (auto _ : state) {
        // A different 64 x 64 patch each frame, as a brush moving over the paper.
        int x = (i * 97) % (benchpaper::kWidth - 64), y = (i * 61) % (benchpaper::kHeight - 64);
        ++i;
        for (int yy = y; yy < y + 64; ++yy)
            for (int xx = x; xx < x + 64; ++xx) p.texture->setPixel32(xx, yy, {uint8_t(i), 40, 90, 255});
        p.texture->upload(cb::IntRect{x, y, 64, 64});
        p.engine->render();
    }
}

}  // namespace

BENCHMARK(BM_FrameNoUpload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadWholePaper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadRect64)->Unit(benchmark::kMillisecond);

// What the app keeps, for the whole run of the benchmarks.
static cb::AppState gState;

BENCHMARK_MAIN();
