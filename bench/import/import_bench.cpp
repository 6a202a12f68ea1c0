// What a person waits for when importing a picture: a 12-megapixel JPEG photo of a colouring page
// to a ready sketch (decode, fit, lines, specks, gaps, region map), and its steps side by side with
// OpenCV doing the same step at its fairest settings (reduced-size grey decode; a box-mean
// adaptive threshold over the same window).
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "import/Picture_Import.h"
#include "support/ImportFixtures.h"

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
BENCHMARK(BM_ThresholdOpenCV_AdaptiveMean)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
