// PNG encode and decode of colourings of the paper, ours beside its peers in the same run.
//
// The pictures: five textured colourings the app makes itself (AppColourings.h: crayon, soft
// brush, pattern papers, crayon and brush, every tool), the app's flat fill colouring, and the two
// drawn ones of Colouring.h (flat shapes with line art, the same under soft strokes).
//
// The encoders: ours (the store's), then the very scanlines our encoder filters (the same per-row
// filter choice, the filtering inside the timing) deflated by ISA-L at levels 1 and 2 (when the
// build found it), libdeflate at levels 1 and 6 and zlib at levels 1 and 6, so the comparison is
// of the deflate; libpng with its own filters at zlib's levels 6 and 1. The peers keep their
// compressors and buffers from file to file (nothing allocated or cleared inside the timing), and
// ISA-L takes the rows as a stream, about 64 KB of filtered rows at a time, as ours does: each at
// its fastest. Every file is checked to decode to the picture with our decoder.
//
// Five repetitions each; the table at the end gives per picture and encoder the median CPU time
// (one thread), the range over the repetitions and the file's size:
//   taskset -c N build/bench/platform_png_bench
// --dump=FOLDER writes every picture as our PNG there (to look at them) and exits.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>
#ifdef CB_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppColourings.h"
#include "Colouring.h"
#include "codecs/Png.h"
#include "codecs/RunDeflate.h"
#include "support/TempDir.h"
#include "base/AppState.h"

namespace {

using benchpaper::kHeight;
using benchpaper::kWidth;

struct Picture {
    std::string name;
    std::vector<uint8_t> rgba;  // kWidth x kHeight, top row first
};
std::vector<Picture> g_pictures;

const std::vector<uint8_t>& picture(int variant) { return g_pictures[size_t(variant)].rgba; }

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

// --- the peers over our filtered scanlines ----------------------------------------------------
// The scanlines runDeflateRgba compresses (the same filter per row), deflated by a peer and
// wrapped as a PNG by hand: signature, IHDR, one IDAT, IEND.
void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t len) {
    auto be = [&](uint32_t v) {
        for (int k = 24; k >= 0; k -= 8) out.push_back(uint8_t(v >> k));
    };
    be(uint32_t(len));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + len);
    be(libdeflate_crc32(0, out.data() + start, len + 4));
}

enum class Peer { Libdeflate, Zlib, Isal };

// What each peer keeps between files, as a program that writes many would: its compressor, the
// scanline and output buffers (reused, never cleared), so no call pays for allocating or zeroing
// them.
struct PeerScratch {
    std::vector<uint8_t> scanlines, z, zeroRow;
    std::map<int, libdeflate_compressor*> libdeflate;  // by level
    std::vector<uint8_t> isalLevel;
    ~PeerScratch() {
        for (auto& [level, c] : libdeflate) libdeflate_free_compressor(c);
    }
};
PeerScratch& scratch() {
    static PeerScratch s;
    return s;
}

// Filters rows [y0, y0 + n) of the picture the way runDeflateRgba does into `dst`.
void filterRows(const uint8_t* rgba, int w, int y0, int n, uint8_t* dst) {
    const size_t rowBytes = size_t(w) * 4, line = rowBytes + 1;
    std::vector<uint8_t>& zero = scratch().zeroRow;
    if (zero.size() != rowBytes) zero.assign(rowBytes, 0);
    for (int k = 0; k < n; ++k) {
        const int y = y0 + k;
        const uint8_t* cur = rgba + size_t(y) * rowBytes;
        const uint8_t* prev = y ? cur - rowBytes : zero.data();
        cb::png::filterRow(cb::png::chooseFilter(cur, prev, size_t(w)), cur, prev, size_t(w), dst + size_t(k) * line);
    }
}

// Grows v to at least n bytes without clearing what it gains after the first time.
void ensure(std::vector<uint8_t>& v, size_t n) {
    if (v.size() < n) v.resize(n);
}

// The zlib stream of the picture's scanlines (our filter choice per row, the filtering inside the
// timing) by `peer` at `level`, in scratch().z; its size.
size_t peerDeflate(Peer peer, int level, const uint8_t* rgba, int w, int h) {
    PeerScratch& sc = scratch();
    const size_t line = size_t(w) * 4 + 1, total = line * size_t(h);
    switch (peer) {
        case Peer::Libdeflate: {
            // libdeflate takes the whole input at once.
            ensure(sc.scanlines, total);
            filterRows(rgba, w, 0, h, sc.scanlines.data());
            libdeflate_compressor*& c = sc.libdeflate[level];
            if (!c) c = libdeflate_alloc_compressor(level);
            ensure(sc.z, libdeflate_zlib_compress_bound(c, total));
            const size_t n = libdeflate_zlib_compress(c, sc.scanlines.data(), total, sc.z.data(), sc.z.size());
            if (n == 0) throw std::runtime_error("libdeflate failed");
            return n;
        }
        case Peer::Zlib: {
            ensure(sc.scanlines, total);
            filterRows(rgba, w, 0, h, sc.scanlines.data());
            uLongf n = compressBound(uLong(total));
            ensure(sc.z, n);
            if (compress2(sc.z.data(), &n, sc.scanlines.data(), uLong(total), level) != Z_OK)
                throw std::runtime_error("zlib failed");
            return n;
        }
        case Peer::Isal: {
#ifdef CB_HAVE_ISAL
            // A stream, as ours is: the rows filtered about 64 KB at a time into a buffer that stays
            // in the cache, each piece handed on at once. Its level buffers at the sizes it
            // recommends.
            const uint32_t bufSize = level == 1   ? ISAL_DEF_LVL1_DEFAULT
                                     : level == 2 ? ISAL_DEF_LVL2_DEFAULT
                                                  : ISAL_DEF_LVL3_DEFAULT;
            ensure(sc.isalLevel, bufSize);
            const int chunkRows = std::max(1, int((size_t(64) << 10) / line));
            ensure(sc.scanlines, line * size_t(chunkRows));
            ensure(sc.z, total + total / 8 + 1024);
            isal_zstream st;
            isal_deflate_init(&st);
            st.level = uint32_t(level);
            st.level_buf = sc.isalLevel.data();
            st.level_buf_size = bufSize;
            st.gzip_flag = IGZIP_ZLIB;
            st.flush = NO_FLUSH;
            st.next_out = sc.z.data();
            st.avail_out = uint32_t(sc.z.size());
            for (int y = 0; y < h; y += chunkRows) {
                const int n = std::min(chunkRows, h - y);
                filterRows(rgba, w, y, n, sc.scanlines.data());
                st.next_in = sc.scanlines.data();
                st.avail_in = uint32_t(line * size_t(n));
                st.end_of_stream = y + n >= h ? 1 : 0;
                if (isal_deflate(&st) != COMP_OK || st.avail_in != 0) throw std::runtime_error("ISA-L failed");
            }
            if (st.internal_state.state != ZSTATE_END) throw std::runtime_error("ISA-L failed");
            return st.total_out;
#else
            (void)level;
            throw std::runtime_error("built without ISA-L");
#endif
        }
    }
    return 0;
}

std::vector<uint8_t> peerFilteredEncode(Peer peer, const uint8_t* rgba, int w, int h, int level) {
    const size_t zlen = peerDeflate(peer, level, rgba, w, h);
    const uint8_t* z = scratch().z.data();
    std::vector<uint8_t> out;
    out.reserve(zlen + 64);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), signature, signature + 8);
    const uint8_t ihdr[13] = {uint8_t(w >> 24),
                              uint8_t(w >> 16),
                              uint8_t(w >> 8),
                              uint8_t(w),
                              uint8_t(h >> 24),
                              uint8_t(h >> 16),
                              uint8_t(h >> 8),
                              uint8_t(h),
                              8,
                              6,
                              0,
                              0,
                              0};
    chunk(out, "IHDR", ihdr, sizeof ihdr);
    chunk(out, "IDAT", z, zlen);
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
// Times `encode(pixels)` on picture `variant`; the file must decode to the picture. Counter: the
// file's size.
template <class Encode>
void encodeBench(benchmark::State& state, int variant, Encode encode) {
    const auto& px = picture(variant);
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = encode(px.data());
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    cb::png::Image img;
    if (!cb::png::decode(encode(px.data()), img) || img.rgba != px)
        state.SkipWithError("the file does not decode to the picture");
    state.counters["bytes"] = double(bytes);
}

struct EncoderCase {
    std::string name;
    std::function<std::vector<uint8_t>(const uint8_t*)> encode;
};

std::vector<EncoderCase> encoders() {
    std::vector<EncoderCase> v;
    v.push_back({"ours", [](const uint8_t* px) { return cb::png::encode(px, kWidth, kHeight, kWidth * 4); }});
#ifdef CB_HAVE_ISAL
    for (int level : {1, 2})
        v.push_back({"isal-" + std::to_string(level), [level](const uint8_t* px) {
                         return peerFilteredEncode(Peer::Isal, px, kWidth, kHeight, level);
                     }});
#endif
    for (int level : {1, 6})
        v.push_back({"libdeflate-" + std::to_string(level), [level](const uint8_t* px) {
                         return peerFilteredEncode(Peer::Libdeflate, px, kWidth, kHeight, level);
                     }});
    for (int level : {1, 6})
        v.push_back({"zlib-" + std::to_string(level), [level](const uint8_t* px) {
                         return peerFilteredEncode(Peer::Zlib, px, kWidth, kHeight, level);
                     }});
    for (int level : {1, 6})
        v.push_back({"libpng-" + std::to_string(level),
                     [level](const uint8_t* px) { return libpngEncode(px, kWidth, kHeight, level); }});
    return v;
}

// Decodes the same file with both decoders: the one libpng wrote (writer 0) or ours (1).
std::vector<uint8_t> fileFor(int variant, int writer) {
    const auto& px = picture(variant);
    return writer == 0 ? libpngEncode(px.data(), kWidth, kHeight)
                       : cb::png::encode(px.data(), kWidth, kHeight, kWidth * 4);
}

void BM_DecodeOurs(benchmark::State& state, int variant, int writer) {
    const auto file = fileFor(variant, writer);
    cb::png::Image img;
    for (auto _ : state) {
        if (!cb::png::decode(file, img)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(img.rgba.data());
    }
    if (img.rgba != picture(variant)) state.SkipWithError("decoded pixels differ");
    state.counters["bytes"] = double(file.size());
}

void BM_DecodeLibpng(benchmark::State& state, int variant, int writer) {
    const auto file = fileFor(variant, writer);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    for (auto _ : state) {
        if (!libpngDecode(file, rgba, w, h)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(rgba.data());
    }
    if (rgba != picture(variant)) state.SkipWithError("decoded pixels differ");
    state.counters["bytes"] = double(file.size());
}

// Keeps each benchmark's median, fastest and slowest repetition and its size.
class TableReporter : public benchmark::ConsoleReporter {
public:
    struct Row {
        double median = 0, min = 0, max = 0, bytes = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Aggregate) continue;
            Row& row = rows[r.run_name.function_name];
            // CPU time: the machine is shared, and time the core spent on another process is not
            // the encoder's.
            const double t = r.GetAdjustedCPUTime();
            if (r.aggregate_name == "median")
                row.median = t;
            else if (r.aggregate_name == "min")
                row.min = t;
            else if (r.aggregate_name == "max")
                row.max = t;
            auto it = r.counters.find("bytes");
            if (it != r.counters.end() && r.aggregate_name == "median") row.bytes = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Row> rows;
};

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    std::string dump;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--dump=", 7) == 0) dump = argv[i] + 7;
    benchmark::Initialize(&argc, argv);

    {
        // The app's store opens in the working folder: a throw-away one while the colourings are made.
        cbtest::TempDir work("cbpngbench");
        const auto back = std::filesystem::current_path();
        std::filesystem::current_path(work.path());
        for (auto& c : benchpaper::appColourings()) {
            if (c.width != kWidth || c.height != kHeight)
                throw std::runtime_error("the paper is not the benchmark's size");
            g_pictures.push_back({c.name, std::move(c.rgba)});
        }
        std::filesystem::current_path(back);
    }
    g_pictures.push_back({"drawn-flat", benchpaper::flatColouring()});
    g_pictures.push_back({"drawn-brush", benchpaper::brushColouring()});
    if (!dump.empty()) {
        for (const auto& p : g_pictures) {
            const auto file = cb::png::encode(p.rgba.data(), kWidth, kHeight, kWidth * 4);
            std::ofstream(dump + "/" + p.name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        }
        return 0;
    }

    auto range = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min",
                                [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ComputeStatistics("max",
                                [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
    };
    const auto cases = encoders();
    for (int p = 0; p < int(g_pictures.size()); ++p)
        for (const auto& e : cases)
            range(benchmark::RegisterBenchmark(("encode/" + e.name + "/" + g_pictures[size_t(p)].name).c_str(),
                                               [p, &e](benchmark::State& s) { encodeBench(s, p, e.encode); }));
    for (int p = 0; p < int(g_pictures.size()); ++p)
        for (int writer : {1, 0}) {
            const std::string file = writer ? "our-file" : "libpng-file";
            range(benchmark::RegisterBenchmark(("decode/ours/" + file + "/" + g_pictures[size_t(p)].name).c_str(),
                                               BM_DecodeOurs, p, writer));
            range(benchmark::RegisterBenchmark(("decode/libpng/" + file + "/" + g_pictures[size_t(p)].name).c_str(),
                                               BM_DecodeLibpng, p, writer));
        }

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-14s %-14s %10s %20s %12s %8s %8s\n", "picture", "encoder", "median ms", "range ms", "bytes",
                "time/ours", "size/ours");
    for (const auto& p : g_pictures) {
        const auto ours = reporter.rows.find("encode/ours/" + p.name);
        for (const auto& e : cases) {
            const auto it = reporter.rows.find("encode/" + e.name + "/" + p.name);
            if (it == reporter.rows.end()) continue;
            const auto& r = it->second;
            const double tr =
                ours != reporter.rows.end() && ours->second.median > 0 ? r.median / ours->second.median : 0;
            const double sr = ours != reporter.rows.end() && ours->second.bytes > 0 ? r.bytes / ours->second.bytes : 0;
            std::printf("%-14s %-14s %10.2f %9.2f - %8.2f %12.0f %8.2f %8.3f\n", p.name.c_str(), e.name.c_str(),
                        r.median, r.min, r.max, r.bytes, tr, sr);
        }
    }
    benchmark::Shutdown();
    return 0;
}
