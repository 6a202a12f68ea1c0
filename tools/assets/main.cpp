// colorbook_assetgen: renders every picture, sound and font file the app loads into the asset
// root, from the sources in assets-src/.
//   colorbook_assetgen --src <assets-src> --out <asset root> --fonts <folder of Nanum fonts>
//                      [--stamp <file>] [--only <job name prefix>] [--threads N]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Generator.h"
#include "base/AppState.h"

using namespace assetgen;
namespace fs = std::filesystem;

static int usage(const char* msg) {
    std::fprintf(stderr,
                 "colorbook_assetgen: %s\nusage: colorbook_assetgen --src DIR --out DIR --fonts DIR "
                 "[--stamp FILE] [--only PREFIX] [--threads N]\n",
                 msg);
    return 2;
}

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    std::string src, out, fonts, stamp, only;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--src")
            src = next();
        else if (a == "--out")
            out = next();
        else if (a == "--fonts")
            fonts = next();
        else if (a == "--stamp")
            stamp = next();
        else if (a == "--only")
            only = next();
        else if (a == "--threads")
            threads = unsigned(std::max(1, std::atoi(next().c_str())));
        else
            return usage(("unknown argument " + a).c_str());
    }
    if (src.empty() || out.empty() || fonts.empty()) return usage("--src, --out and --fonts are required");
    if (!fs::is_directory(src)) return usage(("no source folder " + src).c_str());

    auto pick = [&](std::initializer_list<const char*> names) -> std::string {
        for (const char* n : names) {
            fs::path p = fs::path(fonts) / n;
            if (fs::exists(p)) return p.string();
        }
        return {};
    };
    Context ctx{fs::path(src), Output(fs::path(out)), pick({"NanumGothic.ttf"}), pick({"NanumGothicBold.ttf"}),
                pick({"NanumSquareRoundB.ttf", "NanumGothicBold.ttf"})};
    if (ctx.fontRegular.empty() || ctx.fontBold.empty())
        return usage(("NanumGothic.ttf and NanumGothicBold.ttf not found in " + fonts).c_str());

    Jobs jobs;
    try {
        addSketchJobs(ctx, jobs);
        addPaletteJobs(ctx, jobs);
        addPatternJobs(ctx, jobs);
        addStampJobs(ctx, jobs);
        addToolIconJobs(ctx, jobs);
        addButtonJobs(ctx, jobs);
        addScreenJobs(ctx, jobs);
        addPopupJobs(ctx, jobs);
        addBubbleJobs(ctx, jobs);
        addBookJobs(ctx, jobs);
        addSoundJobs(ctx, jobs);
        addFontJobs(ctx, jobs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "colorbook_assetgen: %s\n", e.what());
        return 1;
    }
    if (!only.empty()) std::erase_if(jobs, [&](const Job& j) { return j.name.rfind(only, 0) != 0; });

    const auto t0 = std::chrono::steady_clock::now();
    std::atomic<size_t> nextJob{0};
    std::mutex errMutex;
    std::vector<std::string> errors;
    auto worker = [&] {
        for (size_t k; (k = nextJob.fetch_add(1)) < jobs.size();) {
            try {
                jobs[k].run();
            } catch (const std::exception& e) {
                std::lock_guard lock(errMutex);
                errors.push_back(jobs[k].name + ": " + e.what());
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < std::min<size_t>(threads, jobs.size()); ++i) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    if (!errors.empty()) {
        for (const auto& e : errors) std::fprintf(stderr, "colorbook_assetgen: FAILED %s\n", e.c_str());
        std::fprintf(stderr, "colorbook_assetgen: %zu of %zu jobs failed\n", errors.size(), jobs.size());
        return 1;
    }
    std::printf("colorbook_assetgen: %zu jobs in %.2f s on %u threads -> %s\n", jobs.size(), secs, threads,
                out.c_str());
    if (!stamp.empty()) {
        std::ofstream s(stamp, std::ios::trunc);
        s << "generated " << jobs.size() << " jobs\n";
        if (!s) {
            std::fprintf(stderr, "colorbook_assetgen: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    return 0;
}
