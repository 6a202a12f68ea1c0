#include "regionmap/RegionCheck.h"

#include <algorithm>
#include <map>

namespace assetgen {

int labelWhite(const LineMask& m, std::vector<int>& labels) {
    const int w = m.width, h = m.height;
    labels.assign(size_t(w) * h, -2);
    std::vector<int> stack;
    int next = 0;
    for (int i = 0; i < w * h; ++i) {
        if (m.line[i]) { labels[i] = -1; continue; }
        if (labels[i] != -2) continue;
        const int id = next++;
        labels[i] = id;
        stack.push_back(i);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % w, y = p / w;
            const int nb[4] = {x > 0 ? p - 1 : -1, x + 1 < w ? p + 1 : -1, y > 0 ? p - w : -1, y + 1 < h ? p + w : -1};
            for (int q : nb) {
                if (q < 0 || labels[q] != -2) continue;
                if (m.line[q]) { labels[q] = -1; continue; }
                labels[q] = id;
                stack.push_back(q);
            }
        }
    }
    return next;
}

// Square dilation of the line by r cells (separable running maximum).
static std::vector<uint8_t> dilate(const LineMask& m, int r) {
    const int w = m.width, h = m.height;
    std::vector<uint8_t> tmp(size_t(w) * h), out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &m.line[size_t(y) * w];
        for (int x = 0; x < w; ++x) {
            uint8_t v = 0;
            for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r) && !v; ++k) v = row[k];
            tmp[size_t(y) * w + x] = v;
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = 0;
            for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r) && !v; ++k) v = tmp[size_t(k) * w + x];
            out[size_t(y) * w + x] = v;
        }
    return out;
}

CheckResult checkAndClose(LineMask& m, int gapRadius, int minPart) {
    CheckResult res;
    const int w = m.width, h = m.height;
    std::vector<int> labels;
    const int n = labelWhite(m, labels);
    std::vector<uint8_t> seeded(size_t(n), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int l = labels[size_t(y) * w + x];
            if (l >= 0 && isScanPoint(x, y, h)) seeded[size_t(l)] = 1;
        }
    for (int i = 0; i < n; ++i) res.closedAreas += seeded[size_t(i)] ? 0 : 1;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i] >= 0 && !seeded[size_t(labels[i])]) {
            m.line[i] = 1;
            ++res.closedPixels;
        }
    for (int i = 0; i < n; ++i) res.regions += seeded[size_t(i)];

    // Thicken the line and label again: each region should stay one piece.
    LineMask thick{w, h, dilate(m, gapRadius)};
    std::vector<int> parts;
    const int np = labelWhite(thick, parts);
    std::vector<int> partArea(size_t(np), 0);
    std::vector<long long> sx(size_t(np), 0), sy(size_t(np), 0);
    std::vector<int> partRegion(size_t(np), -1);
    for (int i = 0; i < w * h; ++i) {
        const int p = parts[size_t(i)];
        if (p < 0) continue;
        ++partArea[size_t(p)];
        sx[size_t(p)] += i % w;
        sy[size_t(p)] += i / w;
        partRegion[size_t(p)] = labels[size_t(i)];
    }
    std::map<int, std::vector<int>> bigParts;  // region -> its parts of at least minPart cells
    for (int p = 0; p < np; ++p)
        if (partArea[size_t(p)] >= minPart) bigParts[partRegion[size_t(p)]].push_back(p);
    for (auto& [region, ps] : bigParts) {
        if (ps.size() < 2) continue;
        std::sort(ps.begin(), ps.end(), [&](int a, int b) { return partArea[size_t(a)] > partArea[size_t(b)]; });
        for (size_t k = 1; k < ps.size(); ++k) {
            const int p = ps[k];
            Leak lk;
            lk.x = int(sx[size_t(p)] / partArea[size_t(p)]);
            lk.y = h - 1 - int(sy[size_t(p)] / partArea[size_t(p)]);
            lk.areaA = partArea[size_t(ps[0])];
            lk.areaB = partArea[size_t(p)];
            res.leaks.push_back(lk);
        }
    }
    return res;
}

}  // namespace assetgen
