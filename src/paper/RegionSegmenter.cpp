#include "paper/RegionSegmenter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sets bit x of `bits` for every pure white pixel x of the row; bits past the width stay 0.
void rowToBits(const cb::Rgba8* row, int width, uint64_t* bits, size_t words) {
    std::memset(bits, 0, words * sizeof(uint64_t));
    const auto* px = reinterpret_cast<const uint8_t*>(row);
    int x = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi32(-1);
    for (; x + 16 <= width; x += 16) {
        const uint8_t* p = px + size_t(x) * 4;
        auto lane = [&](int k) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * 16));
            return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, ones))));
        };
        uint64_t m = lane(0) | (lane(1) << 4) | (lane(2) << 8) | (lane(3) << 12);
        // x is a multiple of 16, so the 16 bits never straddle two words.
        bits[size_t(x) >> 6] |= m << (x & 63);
    }
#endif
    for (; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, px + size_t(x) * 4, 4);
        if (v == 0xFFFFFFFFu) bits[size_t(x) >> 6] |= uint64_t(1) << (x & 63);
    }
}

}  // namespace

int32_t RegionSegmenter::find(int32_t i) {
    while (parent_[size_t(i)] != i) {
        parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
        i = parent_[size_t(i)];
    }
    return i;
}

void RegionSegmenter::Label(const cb::Rgba8* pixels, int width, int height, int step, std::span<const int> bandBounds) {
    runs_.clear();
    regions_.clear();
    grouped_.clear();
    rowStart_.assign(size_t(height) + 1, 0);
    if (width <= 0 || height <= 0 || step <= 0 || bandBounds.empty()) return;

    // Pass 1: the white runs of every row, joined to the runs of the row below that share a column.
    const size_t words = (size_t(width) + 63) / 64;
    bits_.resize(words);
    parent_.clear();
    for (int y = 0; y < height; ++y) {
        const int32_t start = int32_t(runs_.size());
        rowStart_[size_t(y)] = start;
        rowToBits(pixels + size_t(y) * size_t(width), width, bits_.data(), words);
        int x = 0;
        while (x < width) {
            size_t wi = size_t(x) >> 6;
            uint64_t word = bits_[wi] & (~uint64_t(0) << (x & 63));
            while (!word) {
                if (++wi >= words) goto rowDone;
                word = bits_[wi];
            }
            const int s = int(wi * 64) + std::countr_zero(word);
            word = ~bits_[wi] & (~uint64_t(0) << (s & 63));
            int e = width;
            while (!word) {
                if (++wi >= words) break;
                word = ~bits_[wi];
            }
            if (word) e = std::min(width, int(wi * 64) + std::countr_zero(word));
            runs_.push_back({y, s, e});
            x = e;
        }
    rowDone:
        const int32_t end = int32_t(runs_.size());
        parent_.resize(size_t(end));
        std::iota(parent_.begin() + start, parent_.end(), start);
        if (y == 0) continue;
        int32_t i = rowStart_[size_t(y) - 1];
        const int32_t belowEnd = start;
        for (int32_t j = start; j < end; ++j) {
            const Run& r = runs_[size_t(j)];
            while (i < belowEnd && runs_[size_t(i)].x1 <= r.x0) ++i;
            for (int32_t k = i; k < belowEnd && runs_[size_t(k)].x0 < r.x1; ++k) {
                int32_t a = find(j), b = find(k);
                if (a == b) continue;
                if (a < b)
                    parent_[size_t(b)] = a;
                else
                    parent_[size_t(a)] = b;
            }
        }
    }
    rowStart_[size_t(height)] = int32_t(runs_.size());

    // Pass 2: flatten the trees and give a region to every tree at its first scan point. Runs are
    // in row-major order, so the first scan point met for a tree is its first in scan order, and
    // regions are numbered in scan order too.
    const size_t n = runs_.size();
    regionOf_.assign(n, -1);
    const int lastBound = std::min(bandBounds.back(), height);
    for (size_t i = 0; i < n; ++i) {
        const int32_t root = find(int32_t(i));
        parent_[i] = root;
        const Run& r = runs_[i];
        if (r.y % step != 0 || r.y >= lastBound || regionOf_[size_t(root)] >= 0) continue;
        const int sx = (r.x0 + step - 1) / step * step;
        if (sx >= r.x1) continue;
        Region reg;
        reg.seedX = sx;
        reg.seedY = r.y;
        reg.band = int(std::upper_bound(bandBounds.begin(), bandBounds.end(), r.y) - bandBounds.begin());
        reg.left = width;
        reg.bottom = height;
        reg.right = -1;
        reg.top = -1;
        regionOf_[size_t(root)] = int32_t(regions_.size());
        regions_.push_back(reg);
    }

    // Pass 3: boxes, sizes and the runs grouped by region.
    for (size_t i = 0; i < n; ++i) {
        const int32_t id = regionOf_[size_t(parent_[i])];
        if (id < 0) continue;
        Region& g = regions_[size_t(id)];
        const Run& r = runs_[i];
        g.left = std::min(g.left, r.x0);
        g.right = std::max(g.right, r.x1 - 1);
        g.bottom = std::min(g.bottom, r.y);
        g.top = std::max(g.top, r.y);
        g.pixelCount += uint64_t(r.x1 - r.x0);
        ++g.runCount;
    }
    uint32_t offset = 0;
    for (Region& g : regions_) {
        g.firstRun = offset;
        offset += g.runCount;
        g.runCount = 0;
    }
    grouped_.resize(offset);
    for (size_t i = 0; i < n; ++i) {
        const int32_t id = regionOf_[size_t(parent_[i])];
        if (id < 0) continue;
        Region& g = regions_[size_t(id)];
        grouped_[g.firstRun + g.runCount++] = runs_[i];
    }
}

std::shared_ptr<PartMask> RegionSegmenter::BuildMask(const Region& r) const {
    auto mask = std::make_shared<PartMask>(r.right - r.left + 1, r.top - r.bottom + 1);
    for (uint32_t k = 0; k < r.runCount; ++k) {
        const Run& run = grouped_[r.firstRun + k];
        mask->setRun(run.y - r.bottom, run.x0 - r.left, run.x1 - r.left);
    }
    return mask;
}

void RegionSegmenter::Clear() {
    std::vector<Run>().swap(runs_);
    std::vector<int32_t>().swap(rowStart_);
    std::vector<int32_t>().swap(parent_);
    std::vector<int32_t>().swap(regionOf_);
    std::vector<uint64_t>().swap(bits_);
    std::vector<Region>().swap(regions_);
    std::vector<Run>().swap(grouped_);
}
