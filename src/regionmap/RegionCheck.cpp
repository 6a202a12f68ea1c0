#include "regionmap/RegionCheck.h"

#include <algorithm>
#include <map>

namespace assetgen {

int labelWhite(const LineMask& m, std::vector<int>& labels) {
    // A span fill: each area is labelled from its first cell in row order, a run of a row at a
    // time, so the labels (numbered in the order the areas' first cells come) are those of a
    // cell-by-cell fill, at a fraction of its work.
    const int w = m.width, h = m.height;
    const size_t n = size_t(w) * h;
    labels.resize(n);
    for (size_t i = 0; i < n; ++i) labels[i] = m.line[i] ? -1 : -2;
    std::vector<std::pair<int, int>> stack;  // (x, y) of a cell in a run still to fill
    int next = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (labels[size_t(y0) * w + x0] != -2) continue;
            const int id = next++;
            stack.push_back({x0, y0});
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                int* row = &labels[size_t(y) * w];
                if (row[x] != -2) continue;
                int left = x, right = x;
                while (left > 0 && row[left - 1] == -2) --left;
                while (right + 1 < w && row[right + 1] == -2) ++right;
                for (int k = left; k <= right; ++k) row[k] = id;
                // One cell of each run of unlabelled cells touching [left, right] above and below.
                for (int ny : {y - 1, y + 1}) {
                    if (ny < 0 || ny >= h) continue;
                    const int* other = &labels[size_t(ny) * w];
                    for (int k = left; k <= right; ++k) {
                        if (other[k] != -2) continue;
                        stack.push_back({k, ny});
                        while (k + 1 <= right && other[k + 1] == -2) ++k;
                    }
                }
            }
        }
    return next;
}

// Square dilation of the line by r cells (separable running maximum: the distance to the last
// line cell seen, along rows and then along columns).
static std::vector<uint8_t> dilate(const LineMask& m, int r) {
    const int w = m.width, h = m.height;
    std::vector<uint8_t> tmp(size_t(w) * h), out(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &m.line[size_t(y) * w];
        uint8_t* o = &tmp[size_t(y) * w];
        int last = -1000000;  // the last line cell at or before x + r
        for (int k = 0; k < std::min(r, w); ++k)
            if (row[k]) last = k;
        for (int x = 0; x < w; ++x) {
            if (x + r < w && row[x + r]) last = x + r;
            o[x] = last >= x - r ? 1 : 0;
        }
    }
    // Columns, a row at a time: each cell keeps the last row at or below y + r that held a line.
    std::vector<int> last(size_t(w), -1000000);
    for (int k = 0; k < std::min(r, h); ++k)
        for (int x = 0; x < w; ++x)
            if (tmp[size_t(k) * w + x]) last[size_t(x)] = k;
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const uint8_t* ahead = &tmp[size_t(y + r) * w];
            for (int x = 0; x < w; ++x)
                if (ahead[x]) last[size_t(x)] = y + r;
        }
        uint8_t* o = &out[size_t(y) * w];
        for (int x = 0; x < w; ++x) o[x] = last[size_t(x)] >= y - r ? 1 : 0;
    }
    return out;
}

CheckResult closeUnreachable(LineMask& m, std::vector<int>& labels) {
    CheckResult res;
    const int w = m.width, h = m.height;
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
    return res;
}

void findLeaks(const LineMask& m, const std::vector<int>& labels, int gapRadius, int minPart, CheckResult& res) {
    const int w = m.width, h = m.height;
    // Thicken the line and label again: each region should stay one piece.
    LineMask thick{w, h, dilate(m, gapRadius)};
    std::vector<int> parts;
    const int np = labelWhite(thick, parts);
    std::vector<int> partArea(size_t(np), 0);
    std::vector<long long> sx(size_t(np), 0), sy(size_t(np), 0);
    std::vector<int> partRegion(size_t(np), -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const int p = parts[i];
            if (p < 0) continue;
            ++partArea[size_t(p)];
            sx[size_t(p)] += x;
            sy[size_t(p)] += y;
            partRegion[size_t(p)] = labels[i];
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
}

CheckResult checkAndClose(LineMask& m, int gapRadius, int minPart) {
    std::vector<int> labels;
    CheckResult res = closeUnreachable(m, labels);
    findLeaks(m, labels, gapRadius, minPart, res);
    return res;
}

}  // namespace assetgen
