#include "regionmap/RegionMap.h"

#include <deque>
#include <utility>

namespace assetgen {

RegionMap buildRegionMap(int width, int height, const std::vector<uint8_t>& alpha, int gapRadius, int minPart) {
    const size_t n = size_t(width) * height;
    RegionMap out;
    out.width = width;
    out.height = height;

    // The regions of the whole line, with the closing and the lint.
    LineMask whole{width, height, std::vector<uint8_t>(n)};
    for (size_t i = 0; i < n; ++i) whole.line[i] = alpha[i] > 0;
    out.check = checkAndClose(whole, gapRadius, minPart);
    std::vector<int> label;
    labelWhite(whole, label);

    // Each region claims the edge pixels it reaches through edge pixels, breadth first, so a pixel
    // goes to the nearest region (ties to the one queued first).
    std::deque<int> queue;
    for (size_t i = 0; i < n; ++i)
        if (label[i] >= 0) queue.push_back(int(i));
    auto soft = [&](size_t i) { return alpha[i] > 0 && alpha[i] < 255 && label[i] == -1; };
    while (!queue.empty()) {
        const int p = queue.front();
        queue.pop_front();
        const int x = p % width, y = p / width;
        const int nb[4] = {x > 0 ? p - 1 : -1, x + 1 < width ? p + 1 : -1, y > 0 ? p - width : -1,
                           y + 1 < height ? p + width : -1};
        for (int q : nb) {
            if (q < 0 || !soft(size_t(q))) continue;
            label[size_t(q)] = label[size_t(p)];
            queue.push_back(q);
        }
    }

    // Where two regions' claims touch, the claimed pixels on both sides stay boundary. Pixels of the
    // whole line's regions never touch another region, so only claimed pixels are taken back.
    out.boundary.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (label[i] < 0) {
            out.boundary[i] = 1;
            continue;
        }
        if (!whole.line[i]) continue;
        const int x = int(i % width), y = int(i / width);
        const long nb[4] = {x > 0 ? long(i) - 1 : -1, x + 1 < width ? long(i) + 1 : -1,
                            y > 0 ? long(i) - width : -1, y + 1 < height ? long(i) + width : -1};
        bool seam = false;
        for (long q : nb)
            if (q >= 0 && label[size_t(q)] >= 0 && label[size_t(q)] != label[i]) seam = true;
        if (seam) {
            out.boundary[i] = 1;
            ++out.seamPixels;
        } else {
            ++out.softToRegions;
        }
    }

    // The finished map: cutting the seams can leave a claimed sliver without a scan point, which
    // is closed like any other; its regions are counted as the loader finds them, and linted once more.
    LineMask finished{width, height, std::move(out.boundary)};
    const CheckResult again = checkAndClose(finished, gapRadius, minPart);
    out.boundary = std::move(finished.line);
    out.regions = again.regions;
    out.softToRegions -= again.closedPixels;
    out.seamPixels += again.closedPixels;
    out.finalLeaks = again.leaks;
    out.lineAlpha.resize(n);
    for (size_t i = 0; i < n; ++i) out.lineAlpha[i] = out.boundary[i] ? 255 : alpha[i];
    return out;
}

}  // namespace assetgen
