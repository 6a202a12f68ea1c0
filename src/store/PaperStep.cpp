#include "store/PaperStep.h"

#include <algorithm>
#include <cstring>

#include "codecs/Png.h"

namespace {

// The difference of the rectangle being made or applied. Kept per thread between calls so a
// whole-paper step does not map fresh memory each time.
std::vector<uint8_t>& scratch(size_t bytes) {
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < bytes) buffer.resize(bytes);
    return buffer;
}

cb::IntRect clip(cb::IntRect r, int width, int height) {
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min(width, r.x + r.w), y1 = std::min(height, r.y + r.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// out = a ^ b over n bytes, eight at a time (out may be a); true when anything differs.
bool xorOf(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n) {
    uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x ^= y;
        std::memcpy(out + i, &x, 8);
        any |= x;
    }
    for (; i < n; ++i) {
        out[i] = uint8_t(a[i] ^ b[i]);
        any |= out[i];
    }
    return any != 0;
}

// Index of the first and one past the last non-zero pixel of a row of `n` pixels (4 bytes each).
void nonZeroSpan(const uint8_t* row, int n, int& first, int& last) {
    first = 0;
    while (first < n) {
        uint32_t v;
        std::memcpy(&v, row + size_t(first) * 4, 4);
        if (v) break;
        ++first;
    }
    last = n;
    while (last > first) {
        uint32_t v;
        std::memcpy(&v, row + size_t(last - 1) * 4, 4);
        if (v) break;
        --last;
    }
}

}  // namespace

PaperStep PaperStep::Diff(const cb::Rgba8* before, const cb::Rgba8* after, int width, int height, int stride,
                          cb::IntRect area) {
    PaperStep step;
    const cb::IntRect a = clip(area, width, height);
    if (a.empty() || !before || !after) return step;
    const size_t rowBytes = size_t(a.w) * 4;
    std::vector<uint8_t>& buf = scratch(rowBytes * size_t(a.h));

    // The difference row by row, with the box of the pixels that differ.
    int lo = a.w, hi = 0, bottom = -1, top = -1;
    for (int r = 0; r < a.h; ++r) {
        const size_t at = size_t(a.y + r) * size_t(stride) + size_t(a.x);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(before + at);
        const uint8_t* f = reinterpret_cast<const uint8_t*>(after + at);
        uint8_t* out = buf.data() + size_t(r) * rowBytes;
        if (!xorOf(out, b, f, rowBytes)) continue;
        if (bottom < 0) bottom = r;
        top = r;
        int first = 0, last = 0;
        nonZeroSpan(out, a.w, first, last);
        lo = std::min(lo, first);
        hi = std::max(hi, last);
    }
    if (bottom < 0) return step;  // nothing changed

    step.rt = {a.x + lo, a.y + bottom, hi - lo, top - bottom + 1};
    // The PNG's first row is the rectangle's top row: start at it and walk down.
    const uint8_t* topRow = buf.data() + size_t(top) * rowBytes + size_t(lo) * 4;
    step.png = cb::png::encode(topRow, step.rt.w, step.rt.h, -std::ptrdiff_t(rowBytes));
    return step;
}

bool PaperStep::Fits(int width, int height) const {
    if (rt.empty() || rt.x < 0 || rt.y < 0 || rt.x > width - rt.w || rt.y > height - rt.h) return false;
    int w = 0, h = 0;
    return cb::png::readSize(png, w, h) && w == rt.w && h == rt.h;
}

bool PaperStep::Apply(const std::vector<cb::Rgba8*>& pictures, int width, int height, std::string* error) const {
    if (!Fits(width, height)) {
        if (error) *error = "the step does not fit the paper";
        return false;
    }
    const size_t rowBytes = size_t(rt.w) * 4;
    std::vector<uint8_t>& buf = scratch(rowBytes * size_t(rt.h));
    bool sized = true;
    const bool ok = cb::png::decodeInto(
        png,
        [&](int w, int h) {
            sized = w == rt.w && h == rt.h;
            // Bottom row of the rectangle first, as in the paper.
            return cb::png::Target{buf.data() + size_t(rt.h - 1) * rowBytes, -std::ptrdiff_t(rowBytes)};
        },
        error);
    if (!ok || !sized) {
        if (ok && error) *error = "the step's picture is not the size of its rectangle";
        return false;
    }
    for (cb::Rgba8* picture : pictures) {
        if (!picture) continue;
        for (int r = 0; r < rt.h; ++r) {
            uint8_t* dst = reinterpret_cast<uint8_t*>(picture + size_t(rt.y + r) * size_t(width) + size_t(rt.x));
            xorOf(dst, dst, buf.data() + size_t(r) * rowBytes, rowBytes);
        }
    }
    return true;
}
