// Inflate of PNG image data, our own inflater (the browser build's) beside libdeflate's in the
// same run, on what the app reads: colourings written by our encoder (flat and brushed), the same
// colourings written by libdeflate at level 6, and the sketches' line art and region maps.
// Counters: the compressed size and the decoded bytes per second.
//
//   taskset -c 3 build/bench/platform_inflate_bench --benchmark_repetitions=9
//     --benchmark_report_aggregates_only=true   (one command line)
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Colouring.h"
#include "codecs/Inflate.h"
#include "codecs/Png.h"
#include "base/AppState.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Stream {
    std::string name;
    Bytes z;         // the zlib stream
    size_t rawSize;  // what it inflates to
};

// The joined IDAT chunks of a PNG file and the size of its scanlines.
Stream imageData(const std::string& name, const Bytes& file) {
    Stream s{name, {}, 0};
    int w = 0, h = 0;
    if (!cb::png::readSize(file, w, h)) return s;
    const int depth = file[24], colorType = file[25];
    const int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
    s.rawSize = ((size_t(w) * size_t(channels * depth) + 7) / 8 + 1) * size_t(h);
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t len =
            uint32_t(file[pos]) << 24 | uint32_t(file[pos + 1]) << 16 | uint32_t(file[pos + 2]) << 8 | file[pos + 3];
        if (std::memcmp(&file[pos + 4], "IDAT", 4) == 0)
            s.z.insert(s.z.end(), file.begin() + std::ptrdiff_t(pos + 8), file.begin() + std::ptrdiff_t(pos + 8 + len));
        pos += 12 + len;
    }
    return s;
}

Bytes readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

const std::vector<Stream>& streams() {
    static const std::vector<Stream> all = [] {
        using namespace benchpaper;
        std::vector<Stream> v;
        const Bytes flat = flatColouring(), brush = brushColouring();
        v.push_back(
            imageData("flat colouring, our encoder", cb::png::encode(flat.data(), kWidth, kHeight, kWidth * 4)));
        v.push_back(
            imageData("brushed colouring, our encoder", cb::png::encode(brush.data(), kWidth, kHeight, kWidth * 4)));
        v.push_back(
            imageData("flat colouring, libdeflate 6", cb::png::encode(flat.data(), kWidth, kHeight, kWidth * 4, {6})));
        v.push_back(imageData("brushed colouring, libdeflate 6",
                              cb::png::encode(brush.data(), kWidth, kHeight, kWidth * 4, {6})));
        const std::filesystem::path sketch = std::filesystem::path(CB_BENCH_ASSET_DIR) / "sketch" / "0001";
        v.push_back(imageData("sketch 1 line art", readFile(sketch / "a.png")));
        v.push_back(imageData("sketch 1 region map", readFile(sketch / "b.png")));
        return v;
    }();
    return all;
}

void BM_InflateOurs(benchmark::State& state) {
    const Stream& s = streams()[size_t(state.range(0))];
    Bytes out(s.rawSize);
    for (auto _ : state) {
        size_t n = 0;
        if (cb::zlib::inflate(s.z.data(), s.z.size(), out.data(), out.size(), n) != cb::zlib::InflateStatus::Ok ||
            n != s.rawSize)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["zbytes"] = double(s.z.size());
    state.counters["out/s"] = benchmark::Counter(double(s.rawSize), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(s.name);
}

void BM_InflateLibdeflate(benchmark::State& state) {
    const Stream& s = streams()[size_t(state.range(0))];
    Bytes out(s.rawSize);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        size_t n = 0;
        if (libdeflate_zlib_decompress(d, s.z.data(), s.z.size(), out.data(), out.size(), &n) != LIBDEFLATE_SUCCESS ||
            n != s.rawSize)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    state.counters["zbytes"] = double(s.z.size());
    state.counters["out/s"] = benchmark::Counter(double(s.rawSize), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(s.name);
}

}  // namespace

// Argument: which stream (see streams()). Ours and libdeflate's alternate per stream.
BENCHMARK(BM_InflateOurs)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateLibdeflate)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// What the app keeps, for the whole run of the benchmarks.
static cb::AppState gState;

BENCHMARK_MAIN();
