// The browser build's heavy work, the same source built natively and as WebAssembly (run under
// node), so the two can be compared side by side: the segmentation of every sketch's region map
// into regions and masks, as the loader does it, and the PNG encode and decode of a colouring of
// the paper (flat and brushed), as the store and export do it.
//
//   wasm_bench ASSET_DIR [ROUNDS]   prints one line per case: name, median, min, max (ms)
//
// Built and run by bench/web/run.sh: natively and as WebAssembly under node, on one core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Colouring.h"
#include "paper/RegionSegmenter.h"
#include "codecs/Png.h"
#include "render/Texture.h"
#include "base/AppState.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Times `work` `rounds` times after one untimed warm-up; prints the median and the range.
void timeIt(const std::string& name, int rounds, const std::function<size_t()>& work) {
    size_t check = work();
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        check ^= work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-28s %9.3f %9.3f %9.3f   (%zu)\n", name.c_str(), ms[ms.size() / 2], ms.front(), ms.back(),
                check & 0xff);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    cb::AppState state;  // what the app keeps for the run
    if (argc < 2) {
        std::fprintf(stderr, "usage: wasm_bench ASSET_DIR [ROUNDS]\n");
        return 2;
    }
    const std::string assets = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

    // Segmentation: label the map, then build every region's mask (the loader's five frames).
    constexpr int kBands[5] = {208, 416, 624, 832, 1042};
    for (int n = 1; n <= 12; ++n) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "/sketch/%04d/a.png", n);
        cb::Texture map(0, 0);
        if (!map.loadPng(readFile(assets + folder))) {
            std::fprintf(stderr, "cannot decode %s\n", folder);
            return 2;
        }
        RegionSegmenter seg;
        char name[32];
        std::snprintf(name, sizeof name, "segment sketch %d", n);
        timeIt(name, rounds, [&] {
            seg.Label(map.data(), map.width(), map.height(), 10, kBands);
            size_t masks = 0;
            for (const auto& r : seg.regions()) masks += seg.BuildMask(r)->byteSize();
            return masks + seg.regions().size();
        });
    }

    // PNG of a colouring: what the store writes on every save and reads on every open.
    using benchpaper::kHeight;
    using benchpaper::kWidth;
    const std::vector<uint8_t> flat = benchpaper::flatColouring(), brush = benchpaper::brushColouring();
    for (const auto* px : {&flat, &brush}) {
        const std::string kind = px == &flat ? "flat" : "brushed";
        std::vector<uint8_t> file;
        timeIt("png encode " + kind, rounds, [&] {
            file = cb::png::encode(px->data(), kWidth, kHeight, std::ptrdiff_t(kWidth) * 4);
            return file.size();
        });
        cb::png::Image img;
        timeIt("png decode " + kind, rounds, [&] {
            if (!cb::png::decode(file, img)) std::exit(3);
            return img.rgba.size();
        });
        if (img.rgba != *px) {
            std::fprintf(stderr, "png decode %s: the pixels differ\n", kind.c_str());
            return 3;
        }
    }
    // The sketch's line art and region map, as the play screen opens them.
    const std::vector<uint8_t> line = readFile(assets + "/sketch/0001/b.png");
    cb::png::Image img;
    timeIt("png decode sketch 1 line art", rounds, [&] {
        if (!cb::png::decode(line, img)) std::exit(3);
        return img.rgba.size();
    });
    return 0;
}
