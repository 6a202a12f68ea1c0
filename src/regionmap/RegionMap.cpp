#include "regionmap/RegionMap.h"

#include <utility>

namespace assetgen {

RegionMap buildRegionMap(int width, int height, const std::vector<uint8_t>& alpha, int gapRadius, int minPart) {
    RegionMapBuilder b(width, height, alpha, gapRadius, minPart);
    while (b.step()) {
    }
    return b.take();
}

RegionMapBuilder::RegionMapBuilder(int width, int height, std::vector<uint8_t> alpha, int gapRadius, int minPart)
    : w_(width), h_(height), gapRadius_(gapRadius), minPart_(minPart), alpha_(std::move(alpha)) {
    out_.width = width;
    out_.height = height;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
bool RegionMapBuilder::step() {
    const size_t n = size_t(w_) * h_;
    const int width = w_, height = h_;
    const std::vector<uint8_t>& alpha = alpha_;
    switch (done_) {
        case 0:
            // The regions of the whole line: the closing, then the lint.
            whole_ = LineMask{width, height, std::vector<uint8_t>(n)};
            for (size_t i = 0; i < n; ++i) whole_.line[i] = alpha[i] > 0;
            out_.check = closeUnreachable(whole_, label_);
            break;
        case 1: findLeaks(whole_, label_, gapRadius_, minPart_, out_.check); break;
        case 2: {
            // Each region claims the edge pixels it reaches through edge pixels, breadth first, so a
            // pixel goes to the nearest region (ties to the one queued first).
            labelWhite(whole_, label_);
            std::vector<int>& label = label_;
            auto soft = [&](size_t i) { return alpha[i] > 0 && alpha[i] < 255 && label[i] == -1; };
            // The queue starts with the regions' cells in order, of which only those beside an
            // edge pixel can claim anything: the others are left out, the order kept.
            std::vector<int> queue;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t i = size_t(y) * width + x;
                    if (label[i] < 0) continue;
                    if ((x > 0 && soft(i - 1)) || (x + 1 < width && soft(i + 1)) || (y > 0 && soft(i - width)) ||
                        (y + 1 < height && soft(i + width)))
                        queue.push_back(int(i));
                }
            for (size_t head = 0; head < queue.size(); ++head) {
                const int p = queue[head];
                const int x = p % width, y = p / width;
                const int nb[4] = {x > 0 ? p - 1 : -1, x + 1 < width ? p + 1 : -1, y > 0 ? p - width : -1,
                                   y + 1 < height ? p + width : -1};
                for (int q : nb) {
                    if (q < 0 || !soft(size_t(q))) continue;
                    label[size_t(q)] = label[size_t(p)];
                    queue.push_back(q);
                }
            }
            break;
        }
        case 3: {
            // Where two regions' claims touch, the claimed pixels on both sides stay boundary. Pixels
            // of the whole line's regions never touch another region, so only claimed pixels are
            // taken back.
            const std::vector<int>& label = label_;
            out_.boundary.assign(n, 0);
            for (size_t i = 0; i < n; ++i) {
                if (label[i] < 0) {
                    out_.boundary[i] = 1;
                    continue;
                }
                if (!whole_.line[i]) continue;
                const int x = int(i % width), y = int(i / width);
                const long nb[4] = {x > 0 ? long(i) - 1 : -1, x + 1 < width ? long(i) + 1 : -1,
                                    y > 0 ? long(i) - width : -1, y + 1 < height ? long(i) + width : -1};
                bool seam = false;
                for (long q : nb)
                    if (q >= 0 && label[size_t(q)] >= 0 && label[size_t(q)] != label[i]) seam = true;
                if (seam) {
                    out_.boundary[i] = 1;
                    ++out_.seamPixels;
                } else {
                    ++out_.softToRegions;
                }
            }
            label_ = {};
            whole_ = {};
            break;
        }
        case 4:
            // The finished map: cutting the seams can leave a claimed sliver without a scan point,
            // which is closed like any other; its regions are counted as the loader finds them, and
            // linted once more.
            finished_ = LineMask{width, height, std::move(out_.boundary)};
            again_ = closeUnreachable(finished_, label_);
            break;
        case 5:
            findLeaks(finished_, label_, gapRadius_, minPart_, again_);
            label_ = {};
            out_.boundary = std::move(finished_.line);
            finished_ = {};
            out_.regions = again_.regions;
            out_.softToRegions -= again_.closedPixels;
            out_.seamPixels += again_.closedPixels;
            out_.finalLeaks = std::move(again_.leaks);
            out_.lineAlpha.resize(n);
            for (size_t i = 0; i < n; ++i) out_.lineAlpha[i] = out_.boundary[i] ? 255 : alpha[i];
            break;
        default: return false;
    }
    ++done_;
    return done_ < kSteps;
}

}  // namespace assetgen
