// What a person waits for when importing a picture: a 12-megapixel JPEG photo of a colouring page
// to a ready sketch (decode, fit, lines, specks, gaps, region map), and stored, one step a frame;
// and its steps side by side with OpenCV doing the same step at its fairest settings (reduced-size
// grey decode; area resize; a 3 x 3 blur and a box-mean adaptive threshold over the same window).
//
//   taskset -c N build/bench/import_bench --benchmark_repetitions=9
//   build/bench/import_bench --write-photo FILE   (writes the photo, for the browser's benchmark)
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "import/Import_Job.h"
#include "import/Imported_Sketches.h"
#include "import/Picture_Import.h"
#include "support/ImportFixtures.h"
#include "support/TempDir.h"

namespace {

constexpr int W = 1613, H = 1042;

const std::vector<uint8_t>& photo12mp() {
    // 4323 x 2793 (12.1 megapixels), quality 90 as a phone saves it.
    static const std::vector<uint8_t> bytes =
        importfix::jpeg(importfix::photograph(importfix::drawing(2.68, 0, 20, 235)), 90);
    return bytes;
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
void BM_ImportJobToStored12MP(benchmark::State& state) {
    cbtest::TempDir dir("cbimportbench");
    const std::string file = dir.str() + "/photo.jpg", folder = dir.str() + "/data/";
    {
        const auto& bytes = photo12mp();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<std::pair<std::string, double>> steps;
    for (auto _ : state) {
        steps.clear();
        auto job = Import_Job::FromFile(folder, file);
        for (bool more = true; more;) {
            const std::string name = job->StepName();
            const auto t0 = std::chrono::steady_clock::now();
            more = job->Step();
            steps.emplace_back(name, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        if (job->Refused()) state.SkipWithError(job->Message().c_str());
        state.PauseTiming();
        Imported_Sketches::Remove(folder, job->Number());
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
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--write-photo") {
        const auto& bytes = photo12mp();
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
