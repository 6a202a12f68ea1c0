// PNG encode and decode of a colouring of the paper, ours beside its peers in the same run:
// libpng with adaptive row filters at zlib's default level (6) and at its fastest (1), and
// libdeflate fed the very scanlines our encoder filters (the same per-row filter choice) at
// levels 1, 6 and 12, so the comparison is of the deflate alone. Counters: file size in bytes.
//
//   taskset -c N build/bench/platform_png_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Colouring.h"
#include "platform/Png.h"
#include "platform/RunDeflate.h"

namespace {

using benchpaper::kHeight;
using benchpaper::kWidth;

const std::vector<uint8_t>& picture(int variant) {
    static const std::vector<uint8_t> flat = benchpaper::flatColouring();
    static const std::vector<uint8_t> brush = benchpaper::brushColouring();
    return variant == 0 ? flat : brush;
}
const char* variantName(int v) { return v == 0 ? "flat" : "brush"; }

// --- libpng, default settings ----------------------------------------------------------------
void writeToVector(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
void flushNothing(png_structp) {}

// zlib's level: 6 is libpng's default, 1 its fastest.
std::vector<uint8_t> libpngEncode(const uint8_t* rgba, int w, int h, int level = 6) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng encode failed");
    }
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[size_t(y)] = const_cast<png_bytep>(rgba + size_t(y) * w * 4);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// --- libdeflate over our filtered scanlines ----------------------------------------------------
// The scanlines runDeflateRgba compresses (the same filter per row), deflated by libdeflate and
// wrapped as a PNG by hand: signature, IHDR, one IDAT, IEND.
void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t len) {
    auto be = [&](uint32_t v) { for (int k = 24; k >= 0; k -= 8) out.push_back(uint8_t(v >> k)); };
    be(uint32_t(len));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + len);
    be(libdeflate_crc32(0, out.data() + start, len + 4));
}

std::vector<uint8_t> libdeflateFilteredEncode(const uint8_t* rgba, int w, int h, int level) {
    const size_t rowBytes = size_t(w) * 4, line = rowBytes + 1;
    std::vector<uint8_t> s(line * size_t(h));
    const std::vector<uint8_t> zeroRow(rowBytes, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* cur = rgba + size_t(y) * rowBytes;
        const uint8_t* prev = y ? cur - rowBytes : zeroRow.data();
        cb::png::filterRow(cb::png::chooseFilter(cur, prev, size_t(w)), cur, prev, size_t(w), s.data() + size_t(y) * line);
    }
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    std::vector<uint8_t> z(libdeflate_zlib_compress_bound(c, s.size()));
    z.resize(libdeflate_zlib_compress(c, s.data(), s.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const uint8_t ihdr[13] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                              uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, 6, 0, 0, 0};
    chunk(out, "IHDR", ihdr, sizeof ihdr);
    chunk(out, "IDAT", z.data(), z.size());
    chunk(out, "IEND", nullptr, 0);
    return out;
}

struct Reader {
    const uint8_t* data;
    size_t size, pos;
};
void readFromMemory(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (len > r->size - r->pos) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, len);
    r->pos += len;
}

bool libpngDecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int& w, int& h) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader r{bytes.data(), bytes.size(), 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &r, readFromMemory);
    png_read_info(png, info);
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    rgba.resize(size_t(w) * h * 4);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[size_t(y)] = rgba.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// --- benchmarks --------------------------------------------------------------------------------
// Times `encode(pixels, level)` on the picture of range 0 at the level of range 1; the file must
// decode to the same picture. Counter: the file's size.
template <class Encode>
void encodeBench(benchmark::State& state, Encode encode) {
    const auto& px = picture(int(state.range(0)));
    const int level = int(state.range(1));
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = encode(px.data(), level);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    cb::png::Image img;
    if (!cb::png::decode(encode(px.data(), level), img) || img.rgba != px)
        state.SkipWithError("the file does not decode to the picture");
    state.counters["bytes"] = double(bytes);
    state.SetLabel(variantName(int(state.range(0))));
}

void BM_EncodeOurs(benchmark::State& state) {
    encodeBench(state, [](const uint8_t* px, int level) {
        cb::png::EncodeOptions opt;
        opt.level = level;
        return cb::png::encode(px, kWidth, kHeight, kWidth * 4, opt);
    });
}

void BM_EncodeLibpng(benchmark::State& state) {
    encodeBench(state, [](const uint8_t* px, int level) { return libpngEncode(px, kWidth, kHeight, level); });
}

void BM_EncodeLibdeflateFiltered(benchmark::State& state) {
    encodeBench(state,
                [](const uint8_t* px, int level) { return libdeflateFilteredEncode(px, kWidth, kHeight, level); });
}

// Decodes the same file with both decoders: the one libpng wrote (range 1 = 0) or ours (1).
std::vector<uint8_t> fileFor(int variant, int writer) {
    const auto& px = picture(variant);
    return writer == 0 ? libpngEncode(px.data(), kWidth, kHeight) : cb::png::encode(px.data(), kWidth, kHeight, kWidth * 4);
}

void BM_DecodeOurs(benchmark::State& state) {
    const auto file = fileFor(int(state.range(0)), int(state.range(1)));
    cb::png::Image img;
    for (auto _ : state) {
        if (!cb::png::decode(file, img)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.rgba.data());
    }
    if (img.rgba != picture(int(state.range(0)))) state.SkipWithError("decoded pixels differ");
    state.counters["bytes"] = double(file.size());
    state.SetLabel(std::string(variantName(int(state.range(0)))) + (state.range(1) ? ", our file" : ", libpng file"));
}

void BM_DecodeLibpng(benchmark::State& state) {
    const auto file = fileFor(int(state.range(0)), int(state.range(1)));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    for (auto _ : state) {
        if (!libpngDecode(file, rgba, w, h)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(rgba.data());
    }
    if (rgba != picture(int(state.range(0)))) state.SkipWithError("decoded pixels differ");
    state.counters["bytes"] = double(file.size());
    state.SetLabel(std::string(variantName(int(state.range(0)))) + (state.range(1) ? ", our file" : ", libpng file"));
}

}  // namespace

// Arguments: {variant (0 flat, 1 brush), level: 1 our run-and-row deflate, 2 and 6 libdeflate}.
BENCHMARK(BM_EncodeOurs)->ArgsProduct({{0, 1}, {1, 2, 6}})->Unit(benchmark::kMillisecond);
// Arguments: {variant, zlib level: 6 libpng's default, 1 its fastest}.
BENCHMARK(BM_EncodeLibpng)->ArgsProduct({{0, 1}, {6, 1}})->Unit(benchmark::kMillisecond);
// Arguments: {variant, libdeflate level} over our per-row filter choice.
BENCHMARK(BM_EncodeLibdeflateFiltered)->ArgsProduct({{0, 1}, {1, 6, 12}})->Unit(benchmark::kMillisecond);
// Arguments: {variant, which encoder wrote the file (0 libpng, 1 ours)}.
BENCHMARK(BM_DecodeOurs)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibpng)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
