// What a person waits for when importing a picture: a 12-megapixel JPEG photo of a colouring page
// to a ready sketch (decode, fit, lines, specks, gaps, region map), and stored, one step a frame;
// and its steps side by side with OpenCV doing the same step at its fairest settings (reduced-size
// grey decode; area resize; a 3 x 3 blur and a box-mean adaptive threshold over the same window).
//
//   taskset -c N build/bench/import_bench --benchmark_repetitions=9
//   build/bench/import_bench --write-photo FILE   (writes the photo, for the browser's benchmark)
//   build/bench/import_bench --peak-png16         (peak memory of a 40-megapixel 16-bit PNG's import)
//   build/bench/import_bench --write-table-photo FILE  (the README's photo of the page on a table)
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "import/ImportJob.h"
#include "library/ImportedSketches.h"
#include "import/Picture_Import.h"
#include "import/SheetFinder.h"
#include "os/FileRead.h"
#include "codecs/Png.h"
#include "support/ImportFixtures.h"
#include "support/TempDir.h"
#include "base/AppState.h"
#include "screens/ImportWords.h"

namespace {

constexpr int W = 1613, H = 1042;

// The drawing printed on a sheet lying on a wooden table, photographed at a slant with a shadow
// across it: the README's before picture (1600 x 1200) and, at 4000 x 3000, the benchmark's.
importfix::SheetPhoto tablePhoto(int width, int height) {
    importfix::SheetPhoto p;
    p.width = width;
    p.height = height;
    p.table = importfix::Table::Wood;
    p.turnDeg = -8;
    p.tiltDeg = 18;
    p.tiltAxisDeg = 20;
    p.fill = 0.6;
    p.shadowAt = 0.5;
    p.shadowAngleDeg = 20;
    return p;
}

const std::vector<uint8_t>& photo12mp() {
    // 4323 x 2793 (12.1 megapixels), quality 90 as a phone saves it.
    static const std::vector<uint8_t> bytes =
        importfix::jpeg(importfix::photograph(importfix::drawing(2.68, 0, 20, 235)), 90);
    return bytes;
}

// A 12-megapixel photo (4000 x 3000, JPEG 90) of the page on a wooden table.
const std::vector<uint8_t>& tablePhoto12mp() {
    static const std::vector<uint8_t> bytes = importfix::jpeg(importfix::sheetPhoto(tablePhoto(4000, 3000)), 90);
    return bytes;
}

// The photo of the page on the table to the page on the paper: decoded (at twice the paper's
// size, as the import decodes), the sheet found, straightened and fitted.
void BM_PhotoToPageOurs(benchmark::State& state) {
    const auto& bytes = tablePhoto12mp();
    for (auto _ : state) {
        auto g =
            picture_import::decodePicture(bytes, picture_import::kDecodeScale * W, picture_import::kDecodeScale * H);
        picture_import::SheetCorners found;
        auto page = picture_import::fitPage(g, W, H, &found);
        if (!found.found) state.SkipWithError("no sheet found");
        benchmark::DoNotOptimize(page.v.data());
    }
}

// The same steps as OpenCV's documents show them: a grey decode at the same reduced size, then on
// a 640-pixel copy a blur, Canny edges (dilated to join them), every contour, each
// approximated by a polygon, the largest convex quadrilateral; its corners ordered, the
// perspective transform to the straightened sheet at the resolution the photo gives it, and an
// area resize into the paper on white.
void BM_PhotoToPageOpenCV(benchmark::State& state) {
    const auto& bytes = tablePhoto12mp();
    const cv::Mat buf(1, int(bytes.size()), CV_8U, const_cast<uint8_t*>(bytes.data()));
    for (auto _ : state) {
        cv::Mat g = cv::imdecode(buf, cv::IMREAD_GRAYSCALE);  // 4000 x 3000 covers twice the paper
        const double f = 640.0 / std::max(g.cols, g.rows);
        cv::Mat small, blur, edges;
        cv::resize(g, small, cv::Size(), f, f, cv::INTER_AREA);
        cv::GaussianBlur(small, blur, cv::Size(5, 5), 0);
        cv::Canny(blur, edges, 75, 200);
        cv::dilate(edges, edges, cv::Mat());
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
        std::vector<cv::Point> best;
        double bestArea = 0;
        for (const auto& c : contours) {
            std::vector<cv::Point> poly;
            cv::approxPolyDP(c, poly, 0.02 * cv::arcLength(c, true), true);
            const double a = cv::contourArea(poly);
            if (poly.size() == 4 && cv::isContourConvex(poly) && a > bestArea) best = poly, bestArea = a;
        }
        if (best.empty()) {
            state.SkipWithError("OpenCV found no sheet");
            break;
        }
        std::array<cv::Point2f, 4> q;
        for (int i = 0; i < 4; ++i)
            q[size_t(i)] = cv::Point2f(best[size_t(i)].x / float(f), best[size_t(i)].y / float(f));
        // Top-left has the smallest x + y, bottom-right the largest; top-right the smallest y - x.
        std::sort(q.begin(), q.end(), [](auto a, auto b) { return a.x + a.y < b.x + b.y; });
        if (q[1].y - q[1].x > q[2].y - q[2].x) std::swap(q[1], q[2]);
        const cv::Point2f src[4] = {q[0], q[1], q[3], q[2]};
        const float sw = float((cv::norm(q[1] - q[0]) + cv::norm(q[3] - q[2])) / 2);
        const float sh = float((cv::norm(q[2] - q[0]) + cv::norm(q[3] - q[1])) / 2);
        const double fit = std::min(W / sw, H / sh);
        const double up = std::clamp(1 / fit, 1.0, 2.0);
        const int tw = int(sw * fit * up), th = int(sh * fit * up);
        const cv::Point2f dst[4] = {{0, 0}, {float(tw), 0}, {float(tw), float(th)}, {0, float(th)}};
        cv::Mat straight, fitted;
        cv::warpPerspective(g, straight, cv::getPerspectiveTransform(src, dst), cv::Size(tw, th), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(255));
        cv::resize(straight, fitted, cv::Size(int(sw * fit), int(sh * fit)), 0, 0, cv::INTER_AREA);
        cv::Mat paper(H, W, CV_8U, cv::Scalar(255));
        fitted.copyTo(paper(cv::Rect((W - fitted.cols) / 2, (H - fitted.rows) / 2, fitted.cols, fitted.rows)));
        benchmark::DoNotOptimize(paper.data);
        // How far its corners are from ours (photo pixels): the two found the same sheet.
        state.PauseTiming();
        static const picture_import::SheetCorners ours =
            picture_import::findSheet(picture_import::decodePicture(bytes));
        double worst = 0;
        for (const cv::Point2f& c : q) {
            double nearest = 1e9;
            for (const auto& o : ours.corner) nearest = std::min(nearest, std::hypot(c.x - o[0], c.y - o[1]));
            worst = std::max(worst, nearest);
        }
        state.counters["corner_px_from_ours"] = worst;
        state.ResumeTiming();
    }
}

void BM_ImportPhoto12MP(benchmark::State& state) {
    const auto& bytes = photo12mp();
    for (auto _ : state) {
        auto s = picture_import::importPicture(bytes, W, H);
        benchmark::DoNotOptimize(s.boundary.data());
    }
    state.counters["regions"] = double(picture_import::importPicture(bytes, W, H).regions);
    state.counters["bytes"] = double(bytes.size());
}

void BM_DecodeOurs(benchmark::State& state) {
    const auto& bytes = photo12mp();
    for (auto _ : state) {
        auto g = picture_import::decodePicture(bytes, W, H);
        benchmark::DoNotOptimize(g.v.data());
    }
}

void BM_DecodeOpenCV_ReducedGrey2(benchmark::State& state) {
    const auto& bytes = photo12mp();
    const cv::Mat buf(1, int(bytes.size()), CV_8U, const_cast<uint8_t*>(bytes.data()));
    for (auto _ : state) {
        cv::Mat m = cv::imdecode(buf, cv::IMREAD_REDUCED_GRAYSCALE_2);
        benchmark::DoNotOptimize(m.data);
    }
}

void BM_FitOurs(benchmark::State& state) {
    const auto g = picture_import::decodePicture(photo12mp(), W, H);
    for (auto _ : state) {
        auto f = picture_import::fitInto(g, W, H);
        benchmark::DoNotOptimize(f.v.data());
    }
}

void BM_FitOpenCV_Area(benchmark::State& state) {
    const auto g = picture_import::decodePicture(photo12mp(), W, H);
    const cv::Mat src(g.height, g.width, CV_8U, const_cast<uint8_t*>(g.v.data()));
    const double s = std::min(double(W) / g.width, double(H) / g.height);
    for (auto _ : state) {
        cv::Mat out(H, W, CV_8U, cv::Scalar(255)), small;
        cv::resize(src, small, cv::Size(int(g.width * s + 0.5), int(g.height * s + 0.5)), 0, 0, cv::INTER_AREA);
        small.copyTo(out(cv::Rect((W - small.cols) / 2, (H - small.rows) / 2, small.cols, small.rows)));
        benchmark::DoNotOptimize(out.data);
    }
}

void BM_SketchFromPaperOurs(benchmark::State& state) {
    const auto paper = picture_import::fitInto(picture_import::decodePicture(photo12mp(), W, H), W, H);
    for (auto _ : state) {
        auto s = picture_import::makeSketch(paper);
        benchmark::DoNotOptimize(s.boundary.data());
    }
}

// The line-finding threshold alone: the 3 x 3 box blur, the integral image and the opacity ramp
// against the 41-px local mean, beside OpenCV's blur 3 x 3 + adaptiveThreshold MEAN 41 below.
void BM_ThresholdOurs(benchmark::State& state) {
    const auto paper = picture_import::fitInto(picture_import::decodePicture(photo12mp(), W, H), W, H);
    for (auto _ : state) {
        auto a = picture_import::lineOpacity(paper);
        benchmark::DoNotOptimize(a.data());
    }
}

// What the person waits for, end to end as the app does it: the file read, decoded, fitted, made
// into a sketch, both pictures encoded and the three files written (atomically, with fsync), one
// step a frame. The counters give each step's time in the last run; the longest is what a frame
// costs while the bar moves.
void ImportJobToStored(benchmark::State& state, const std::vector<uint8_t>& (*photo)()) {
    cbtest::TempDir dir("cbimportbench");
    const std::string file = dir.str() + "/photo.jpg", folder = dir.str() + "/data/";
    {
        const auto& bytes = photo();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<std::pair<std::string, double>> steps;
    for (auto _ : state) {
        steps.clear();
        auto job = ImportJob::FromFile(folder, file);
        for (bool more = true; more;) {
            const std::string name = job->StepName();
            const auto t0 = std::chrono::steady_clock::now();
            more = job->Step();
            steps.emplace_back(
                name, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        if (job->Refused()) state.SkipWithError(import_words::Words(*job).c_str());
        state.PauseTiming();
        ImportedSketches::Remove(folder, job->Number());
        state.ResumeTiming();
    }
    double longest = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        char key[48];
        std::snprintf(key, sizeof key, "ms_%02zu_%s", i, steps[i].first.c_str());
        state.counters[key] = steps[i].second;
        longest = std::max(longest, steps[i].second);
    }
    state.counters["ms_longest_step"] = longest;
}

void BM_ImportJobToStored12MP(benchmark::State& state) { ImportJobToStored(state, photo12mp); }
// The photo of the page on the table: the sheet found and straightened in the fitting step.
void BM_ImportJobToStoredTablePhoto12MP(benchmark::State& state) { ImportJobToStored(state, tablePhoto12mp); }

void BM_ThresholdOpenCV_AdaptiveMean(benchmark::State& state) {
    const auto paper = picture_import::fitInto(picture_import::decodePicture(photo12mp(), W, H), W, H);
    const cv::Mat src(H, W, CV_8U, const_cast<uint8_t*>(paper.v.data()));
    for (auto _ : state) {
        cv::Mat blur, bin;
        cv::blur(src, blur, cv::Size(3, 3));
        cv::adaptiveThreshold(blur, bin, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 41, 20);
        benchmark::DoNotOptimize(bin.data);
    }
}

// A 7745 x 5164 (40.0 megapixels) 16-bit RGB PNG of the drawing, written a row at a time.
bool writePng16(const std::string& path) {
    const int w = 7745, h = 5164;
    const double scale = w / 1613.0;
    std::ofstream out(path, std::ios::binary);
    auto be32 = [](std::vector<uint8_t>& o, uint32_t v) {
        for (int k = 3; k >= 0; --k) o.push_back(uint8_t(v >> (8 * k)));
    };
    auto chunk = [&](const char* type, const uint8_t* data, size_t n) {
        std::vector<uint8_t> c;
        be32(c, uint32_t(n));
        c.insert(c.end(), type, type + 4);
        c.insert(c.end(), data, data + n);
        be32(c, uint32_t(crc32(0, c.data() + 4, uInt(n + 4))));
        out.write(reinterpret_cast<const char*>(c.data()), std::streamsize(c.size()));
    };
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.write(reinterpret_cast<const char*>(sig), 8);
    std::vector<uint8_t> ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.insert(ihdr.end(), {16, 2, 0, 0, 0});
    chunk("IHDR", ihdr.data(), ihdr.size());
    z_stream z{};
    deflateInit(&z, 1);
    std::vector<uint8_t> row(size_t(w) * 6 + 1), zbuf(1 << 20);
    for (int y = 0; y < h; ++y) {
        row[0] = 0;
        for (int x = 0; x < w; ++x) {
            // paper with a faint gradient (so the 16 bits are used), ink on the lines
            const bool ink = importfix::onLine((x + 0.5) / scale, (y + 0.5) / scale, 0);
            const uint16_t v = ink ? uint16_t(3000 + x) : uint16_t(60000 - (x + y) / 4);
            for (int c = 0; c < 3; ++c)
                row[1 + size_t(x) * 6 + c * 2] = uint8_t(v >> 8), row[2 + size_t(x) * 6 + c * 2] = uint8_t(v);
        }
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const int flush = y == h - 1 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = zbuf.data();
            z.avail_out = uInt(zbuf.size());
            deflate(&z, flush);
            if (zbuf.size() - z.avail_out) chunk("IDAT", zbuf.data(), zbuf.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in));
    }
    deflateEnd(&z);
    chunk("IEND", nullptr, 0);
    return bool(out);
}

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Child modes: the peak memory of one way of importing `file`, in KB, on stdout.
int peakOf(const std::string& mode, const std::string& file) {
    cbtest::TempDir dir("cbimportpeak");
    if (mode == "import") {
        // The whole import as the app runs it: read, banded decode, fit, sketch, stored.
        const auto job = ImportJob::FromFile(dir.str() + "/data/", file);
        job->RunToEnd();
    } else if (mode == "platform") {
        // The decode step as it was before the banded decoder: the platform's RGBA decode of the
        // whole file, then its luminance.
        const std::vector<uint8_t> bytes = cb::readRegularFile(file, size_t(picture_import::kMaxFileBytes));
        cb::png::Image img;
        if (!cb::png::decode(bytes, img)) return 1;
        std::vector<uint8_t> gray(size_t(img.width) * img.height);
        for (size_t i = 0; i < gray.size(); ++i) gray[i] = img.rgba[i * 4 + 1];
        benchmark::DoNotOptimize(gray.data());
    } else if (mode == "decode") {
        const std::vector<uint8_t> bytes = cb::readRegularFile(file, size_t(picture_import::kMaxFileBytes));
        auto g = picture_import::decodePicture(bytes, W, H);
        benchmark::DoNotOptimize(g.v.data());
    }
    std::printf("%ld\n", peakKb());
    return 0;
}

int peakPng16(const char* self) {
    cbtest::TempDir dir("cbimportpeak");
    const std::string file = dir.str() + "/deep.png";
    if (!writePng16(file)) return 1;
    std::printf("40-megapixel 16-bit RGB PNG (7745 x 5164), %.1f MB: peak resident memory of a process that\n",
                double(std::filesystem::file_size(file)) / 1e6);
    for (const char* mode : {"none", "decode", "platform", "import"}) {
        std::string cmd = std::string(self) + " --peak-of " + mode + " " + file;
        FILE* p = popen(cmd.c_str(), "r");
        long kb = 0;
        if (!p || std::fscanf(p, "%ld", &kb) != 1) kb = -1;
        if (p) pclose(p);
        const char* what = std::string(mode) == "none"       ? "starts and does nothing"
                           : std::string(mode) == "decode"   ? "reads and decodes it (the import's banded decoder)"
                           : std::string(mode) == "platform" ? "reads and decodes it whole to RGBA (the way before)"
                                                             : "imports it whole (decode, fit, sketch, stored)";
        std::printf("  %-8s %7.1f MB  %s\n", mode, double(kb) / 1024.0, what);
    }
    return 0;
}

}  // namespace

BENCHMARK(BM_ImportPhoto12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOpenCV_ReducedGrey2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitOpenCV_Area)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SketchFromPaperOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThresholdOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThresholdOpenCV_AdaptiveMean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportJobToStored12MP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoToPageOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoToPageOpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportJobToStoredTablePhoto12MP)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    if (argc == 3 && std::string(argv[1]) == "--write-photo") {
        const auto& bytes = photo12mp();
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--write-table-photo") {
        const auto bytes = importfix::jpeg(importfix::sheetPhoto(tablePhoto(1600, 1200)), 80);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out ? 0 : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "--peak-of") return peakOf(argv[2], argv[3]);
    if (argc == 2 && std::string(argv[1]) == "--peak-png16") return peakPng16(argv[0]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
