#include "render/SoftCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cb {

namespace {

inline unsigned mul255(unsigned a, unsigned b) { return a * b / 255; }

}  // namespace

void SoftCanvas::setTarget(uint8_t* pixels, int width, int height, int pitch, int r, int g, int b, int a) {
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    r_ = r;
    g_ = g;
    b_ = b;
    a_ = a;
    rgbaOrder_ = r == 0 && g == 1 && b == 2 && a == 3;
    clip_ = {0, 0, width, height};
}

void SoftCanvas::setClip(IntRect clip) { clip_ = clip.intersected({0, 0, width_, height_}); }

void SoftCanvas::span(float lo, float hi, int clipLo, int clipHi, int& first, int& last) {
    // Pixel i is covered when its centre i + 0.5 lies in [lo, hi).
    first = std::max(clipLo, int(std::ceil(lo - 0.5f)));
    last = std::min(clipHi, int(std::ceil(hi - 0.5f)));
}

int SoftCanvas::texelOf(int i, float d0, float d1, float s0, float s1, bool flip, int size) {
    const float scale = (s1 - s0) / (d1 - d0);
    const int lo = std::max(0, int(std::floor(s0))), hi = std::min(size, int(std::ceil(s1))) - 1;
    const float along = (float(i) + 0.5f - d0) * scale;
    const int texel = int(std::floor(flip ? s1 - along : s0 + along));
    return std::clamp(texel, lo, std::max(lo, hi));
}

uint32_t SoftCanvas::pack(unsigned r, unsigned g, unsigned b, unsigned a) const {
    uint32_t v = (uint32_t(r) << (8 * r_)) | (uint32_t(g) << (8 * g_)) | (uint32_t(b) << (8 * b_));
    if (a_ >= 0) v |= uint32_t(a) << (8 * a_);
    return v;
}

void SoftCanvas::clear(Rgba8 c) {
    const uint32_t v = pack(c.r, c.g, c.b, c.a);
    for (int y = clip_.y; y < clip_.y + clip_.h; ++y) {
        auto* p = reinterpret_cast<uint32_t*>(pixels_ + size_t(y) * pitch_) + clip_.x;
        std::fill(p, p + clip_.w, v);
    }
}

void SoftCanvas::fill(float x0, float y0, float x1, float y1, Rgba8 c) {
    if (!pixels_ || c.a == 0) return;
    int X0, X1, Y0, Y1;
    span(x0, x1, clip_.x, clip_.x + clip_.w, X0, X1);
    span(y0, y1, clip_.y, clip_.y + clip_.h, Y0, Y1);
    if (X1 <= X0 || Y1 <= Y0) return;
    fillPixels(X0, X1, Y0, Y1, c);
}

namespace {

// n pixels, each byte becoming add + mul * byte / 255 (exactly, by x / 255 = (x + 1 + (x >> 8))
// >> 8 for x up to 255 * 255), by the pixel's four bytes. Sixteen bytes at a time, so the
// compiler can do four pixels in one go.
// The same with the bytes already laid out for four pixels (a texel's blend worked out once for
// the many runs it covers).
void blendLanes(uint8_t* p, int n, const uint16_t addLanes[16], const uint16_t mulLanes[16]) {
    // Local copies: the pixels' bytes may alias anything, the copies nothing, so the loop stays
    // in vector registers.
    uint16_t add[16], mul[16];
    std::memcpy(add, addLanes, sizeof add);
    std::memcpy(mul, mulLanes, sizeof mul);
    int i = 0;
    for (; i + 4 <= n; i += 4, p += 16)
        for (int k = 0; k < 16; ++k) {
            const uint16_t x = uint16_t(mul[k] * p[k]);
            p[k] = uint8_t(add[k] + ((x + 1 + (x >> 8)) >> 8));
        }
    for (; i < n; ++i, p += 4)
        for (int k = 0; k < 4; ++k) {
            const unsigned x = unsigned(mul[k]) * p[k];
            p[k] = uint8_t(add[k] + ((x + 1 + (x >> 8)) >> 8));
        }
}

void blendSpan(uint8_t* p, int n, const uint8_t add4[4], const uint8_t mul4[4]) {
    uint16_t add[16], mul[16];
    for (int k = 0; k < 16; ++k) {
        add[k] = add4[k % 4];
        mul[k] = mul4[k % 4];
    }
    blendLanes(p, n, add, mul);
}

// n texels in a row, each times `tint`, blended over n pixels of a picture in Rgba8's byte order:
// what the texel-by-texel loop of blit gives each pixel, with a texel's blend worked out once for
// all the runs of it (the finder's spots: a few colours, runs of a region's width, over the paper).
void tintedRun(uint32_t* d, const Rgba8* s, int n, Rgba8 tint) {
    uint32_t last = 0;
    bool known = false, skip = true, opaque = false;
    uint32_t whole = 0;
    uint16_t add[16] = {}, mul[16] = {};
    for (int i = 0; i < n;) {
        uint32_t v;
        std::memcpy(&v, s + i, 4);
        int j = i + 1;
        for (uint32_t u; j < n; ++j) {
            std::memcpy(&u, s + j, 4);
            if (u != v) break;
        }
        if (s[i].a == 0) {
            i = j;
            continue;
        }
        if (!known || v != last) {
            known = true;
            last = v;
            const Rgba8 t = s[i];
            unsigned c[4] = {mul255(t.r, tint.r), mul255(t.g, tint.g), mul255(t.b, tint.b), mul255(t.a, tint.a)};
            const unsigned sa = c[3];
            skip = sa == 0;
            opaque = sa == 255;
            if (opaque) {
                const uint8_t bytes[4] = {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255};
                std::memcpy(&whole, bytes, 4);
            } else {
                for (int k = 0; k < 3; ++k) c[k] = mul255(c[k], sa);
                for (int k = 0; k < 16; ++k) {
                    add[k] = uint16_t(c[k % 4]);
                    mul[k] = uint16_t(255 - sa);
                }
            }
        }
        if (opaque)
            std::fill(d + i, d + j, whole);
        else if (!skip)
            blendLanes(reinterpret_cast<uint8_t*>(d + i), j - i, add, mul);
        i = j;
    }
}

// The texels a row of n pixels shows, in order: the picture's own row when they are one to one
// (`run`), else each pixel's texel by its column table, gathered into `out` (once for each texel
// row: `gatheredRow` is the one `out` holds).
const Rgba8* rowTexels(const Rgba8* src, const int* cols, int n, bool run, int row, int& gatheredRow, Rgba8* out) {
    if (run) return src + cols[0];
    if (row != gatheredRow) {
        for (int i = 0; i < n; ++i) out[i] = src[cols[i]];
        gatheredRow = row;
    }
    return out;
}

}  // namespace

void SoftCanvas::fillPixels(int X0, int X1, int Y0, int Y1, Rgba8 c) {
    const unsigned a = c.a, inv = 255 - a;
    const unsigned r = mul255(c.r, a), g = mul255(c.g, a), b = mul255(c.b, a);
    if (a == 255) {
        const uint32_t opaque = pack(c.r, c.g, c.b, 255);
        for (int y = Y0; y < Y1; ++y) {
            auto* d = reinterpret_cast<uint32_t*>(pixels_ + size_t(y) * pitch_);
            std::fill(d + X0, d + X1, opaque);
        }
        return;
    }
    // A blend by bytes (blendSpan); a picture without alpha gets 0 in that byte, as pack gives it.
    const uint32_t addPixel = pack(r, g, b, a), mulPixel = pack(inv, inv, inv, inv);
    uint8_t add[4], mul[4];
    std::memcpy(add, &addPixel, 4);
    std::memcpy(mul, &mulPixel, 4);
    for (int y = Y0; y < Y1; ++y) blendSpan(pixels_ + size_t(y) * pitch_ + size_t(X0) * 4, X1 - X0, add, mul);
}

namespace {

// The alpha bytes of two texels read as one 64-bit word.
const uint64_t kAlphas = [] {
    const uint8_t bytes[8] = {0, 0, 0, 255, 0, 0, 0, 255};
    uint64_t m;
    std::memcpy(&m, bytes, 8);
    return m;
}();

}  // namespace

SoftCanvas::Alphas SoftCanvas::alphasOf(const Rgba8* s, int n) {
    uint64_t all = kAlphas, any = 0;
    int i = 0;
    for (uint64_t w[4]; i + 8 <= n; i += 8) {
        std::memcpy(w, s + i, 32);
        all &= w[0] & w[1] & w[2] & w[3];
        any |= w[0] | w[1] | w[2] | w[3];
    }
    bool opaque = (all & kAlphas) == kAlphas, clear = (any & kAlphas) == 0;
    for (; i < n; ++i) {
        opaque = opaque && s[i].a == 255;
        clear = clear && s[i].a == 0;
    }
    return clear ? Alphas::Clear : opaque ? Alphas::Opaque : Alphas::Mixed;
}

void SoftCanvas::copyRun(uint32_t* d, const Rgba8* s, int n) {
    // Eight texels' alpha bytes are tested at once (four words of kAlphas).
    auto words = [s](int k, uint64_t w[4]) { std::memcpy(w, s + k, 32); };
    int i = 0;
    while (i < n) {
        // Opaque stretches are copied whole, clear ones skipped, the rest blended.
        int j = i;
        for (uint64_t w[4]; j + 8 <= n; j += 8) {
            words(j, w);
            if ((w[0] & w[1] & w[2] & w[3] & kAlphas) != kAlphas) break;
        }
        while (j < n && s[j].a == 255) ++j;
        if (j > i) {
            std::memcpy(d + i, s + i, size_t(j - i) * 4);
            i = j;
            continue;
        }
        for (uint64_t w[4]; j + 8 <= n; j += 8) {
            words(j, w);
            if (((w[0] | w[1] | w[2] | w[3]) & kAlphas) != 0) break;
        }
        while (j < n && s[j].a == 0) ++j;
        if (j > i) {
            i = j;
            continue;
        }
        const Rgba8 p = s[i];
        const unsigned sa = p.a, inv = 255 - sa;
        const unsigned sr = mul255(p.r, sa), sg = mul255(p.g, sa), sb = mul255(p.b, sa);
        uint8_t* o = reinterpret_cast<uint8_t*>(d + i);
        o[0] = uint8_t(sr + mul255(inv, o[0]));
        o[1] = uint8_t(sg + mul255(inv, o[1]));
        o[2] = uint8_t(sb + mul255(inv, o[2]));
        o[3] = uint8_t(sa + mul255(inv, o[3]));
        ++i;
    }
}

bool SoftCanvas::uniform(const Texels& t, Rgba8& texel) const {
    const auto [c0, c1] = std::minmax_element(columns_.begin(), columns_.end());
    const auto [r0, r1] = std::minmax_element(rows_.begin(), rows_.end());
    if (c0 == columns_.end() || r0 == rows_.end()) return false;
    // A flat layer is a tiny sprite stretched; a large picture is not worth the look.
    if ((*c1 - *c0 + 1) * (*r1 - *r0 + 1) > 256) return false;
    texel = t.base[std::ptrdiff_t(*r0) * t.rowStep + *c0];
    for (int y = *r0; y <= *r1; ++y) {
        const Rgba8* row = t.base + std::ptrdiff_t(y) * t.rowStep;
        for (int x = *c0; x <= *c1; ++x)
            if (std::memcmp(&row[x], &texel, 4) != 0) return false;
    }
    return true;
}

// A picture scaled, untinted: each pixel takes its texel as it comes (the runs of one texel are
// short), with what blit's general loop would give it. Pixels go in groups whose texels are
// looked at together first: a clear stretch (line art's paper, a frame's hole) is passed over, an
// opaque one copied without a look at each texel.
void SoftCanvas::scaledRow(uint32_t* d, const Rgba8* src, const int* cols, int n) const {
    constexpr int kGroup = 32;
    const Rgba8 white{255, 255, 255, 255};
    for (int i = 0; i < n;) {
        const int k = std::min(kGroup, n - i);
        const int a = std::min(cols[i], cols[i + k - 1]), b = std::max(cols[i], cols[i + k - 1]);
        const Alphas seen = b - a < 2 * kGroup ? alphasOf(src + a, b - a + 1) : Alphas::Mixed;
        if (seen == Alphas::Clear) {
            i += k;
            continue;
        }
        if (seen == Alphas::Opaque && rgbaOrder_) {
            for (int j = i; j < i + k; ++j) std::memcpy(d + j, src + cols[j], 4);
            i += k;
            continue;
        }
        for (const int end = i + k; i < end; ++i) {
            const Rgba8 s = src[cols[i]];
            if (s.a == 255 && rgbaOrder_)
                std::memcpy(d + i, &s, 4);
            else if (s.a != 0)
                blendTexel(d[i], s, white, true, false);
        }
    }
}

void SoftCanvas::blit(const Texels& t, const TexelQuad& q, Rgba8 tint, bool silhouette) {
    if (!pixels_ || !t.base || t.width <= 0 || t.height <= 0 || tint.a == 0) return;
    if (!(q.dx1 > q.dx0) || !(q.dy1 > q.dy0) || !(q.sx1 > q.sx0) || !(q.sy1 > q.sy0)) return;
    int X0, X1, Y0, Y1;
    span(q.dx0, q.dx1, clip_.x, clip_.x + clip_.w, X0, X1);
    span(q.dy0, q.dy1, clip_.y, clip_.y + clip_.h, Y0, Y1);
    if (X1 <= X0 || Y1 <= Y0) return;
    // The texel under each pixel centre, from the rectangle alone.
    auto table = [](std::vector<int>& out, int first, int last, float d0, float d1, float s0, float s1, bool flip,
                    int size) {
        out.resize(size_t(last - first));
        for (int i = first; i < last; ++i) out[size_t(i - first)] = texelOf(i, d0, d1, s0, s1, flip, size);
    };
    table(columns_, X0, X1, q.dx0, q.dx1, q.sx0, q.sx1, q.flipX, t.width);
    table(rows_, Y0, Y1, q.dy0, q.dy1, q.sy0, q.sy1, q.flipY, t.height);
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255 && !silhouette;
    const int* cols = columns_.data();
    const int n = X1 - X0;
    // Every texel shown the same (a flat sprite stretched over the screen: the fade, a dim layer):
    // each pixel gets what the loop below would give it, as one flat colour.
    if (Rgba8 s; uniform(t, s)) {
        if (silhouette) s.r = s.g = s.b = 255;
        const Rgba8 c{uint8_t(mul255(s.r, tint.r)), uint8_t(mul255(s.g, tint.g)), uint8_t(mul255(s.b, tint.b)),
                      uint8_t(mul255(s.a, tint.a))};
        if (c.a != 0) fillPixels(X0, X1, Y0, Y1, c);
        return;
    }
    // Texels one to one across (a picture at its own size): read them in a run. A stretched
    // picture without a tint takes the same way once its row's texels are gathered: copyRun's
    // opaque and clear stretches instead of a look at every pixel (the same bytes either way).
    const bool run = n > 0 && cols[n - 1] - cols[0] == n - 1 && !q.flipX;
    gathered_.resize(size_t(n));
    int gatheredRow = -1;  // rows that pick the same texel row gather it once
    for (int y = Y0; y < Y1; ++y) {
        const int row = rows_[size_t(y - Y0)];
        const Rgba8* src = t.base + std::ptrdiff_t(row) * t.rowStep;
        auto* d = reinterpret_cast<uint32_t*>(pixels_ + size_t(y) * pitch_) + X0;
        if (plain && rgbaOrder_) {
            copyRun(d, rowTexels(src, cols, n, run, row, gatheredRow, gathered_.data()), n);
            continue;
        }
        if (run && !silhouette && rgbaOrder_) {
            tintedRun(d, src + cols[0], n, tint);
            continue;
        }
        if (plain) {
            scaledRow(d, src, cols, n);
            continue;
        }
        // What a texel adds to a pixel, worked out again only when the texel changes (the runs of
        // one colour in a stretched or tinted picture): the blended colour's bytes, and what each
        // byte of the pixel is multiplied by (/ 255).
        Rgba8 last{};
        bool known = false, skip = false, opaque = false;
        uint32_t whole = 0;
        uint8_t add[4] = {}, mul[4] = {};
        for (int i = 0; i < n;) {
            const Rgba8 s = src[cols[i]];
            // The pixels up to j show this same texel.
            int j = i + 1;
            while (j < n && std::memcmp(&src[cols[j]], &s, 4) == 0) ++j;
            if (s.a == 0) {
                i = j;
                continue;
            }
            if (!known || std::memcmp(&s, &last, 4) != 0) {
                known = true;
                last = s;
                unsigned sr = s.r, sg = s.g, sb = s.b, sa = s.a;
                if (!plain) {
                    if (silhouette) sr = sg = sb = 255;
                    sr = mul255(sr, tint.r), sg = mul255(sg, tint.g), sb = mul255(sb, tint.b), sa = mul255(sa, tint.a);
                }
                skip = sa == 0;
                opaque = sa == 255;
                if (opaque) {
                    whole = pack(sr, sg, sb, 255);
                } else {
                    sr = mul255(sr, sa), sg = mul255(sg, sa), sb = mul255(sb, sa);
                    const unsigned inv = 255 - sa;
                    const uint32_t addPixel = pack(sr, sg, sb, sa), mulPixel = pack(inv, inv, inv, inv);
                    std::memcpy(add, &addPixel, 4);
                    std::memcpy(mul, &mulPixel, 4);
                }
            }
            if (opaque)
                std::fill(d + i, d + j, whole);
            else if (!skip)
                blendSpan(reinterpret_cast<uint8_t*>(d + i), j - i, add, mul);
            i = j;
        }
    }
}

void SoftCanvas::blendTexel(uint32_t& d, Rgba8 s, Rgba8 tint, bool plain, bool silhouette) const {
    if (s.a == 0) return;
    unsigned sr, sg, sb, sa;
    if (plain) {
        if (s.a == 255) {
            if (rgbaOrder_)
                std::memcpy(&d, &s, 4);
            else
                d = pack(s.r, s.g, s.b, 255);
            return;
        }
        sr = s.r, sg = s.g, sb = s.b, sa = s.a;
    } else {
        if (silhouette) s.r = s.g = s.b = 255;
        sr = mul255(s.r, tint.r), sg = mul255(s.g, tint.g), sb = mul255(s.b, tint.b), sa = mul255(s.a, tint.a);
        if (sa == 0) return;
    }
    if (sa < 255) {
        sr = mul255(sr, sa);
        sg = mul255(sg, sa);
        sb = mul255(sb, sa);
    }
    const unsigned inv = 255 - sa;
    const uint32_t v = d;
    const unsigned dr = (v >> (8 * r_)) & 255, dg = (v >> (8 * g_)) & 255, db = (v >> (8 * b_)) & 255;
    const unsigned da = a_ >= 0 ? (v >> (8 * a_)) & 255 : 255;
    d = pack(sr + mul255(inv, dr), sg + mul255(inv, dg), sb + mul255(inv, db), sa + mul255(inv, da));
}

void SoftCanvas::turned(const Texels* t, const Vec2 p[4], const Vec2 texel[4], Rgba8 tint, bool silhouette) {
    if (!pixels_ || tint.a == 0 || (t && (!t->base || t->width <= 0 || t->height <= 0))) return;
    // A parallelogram from corner 0 along edges 0->1 and 0->3: pixel centre c is at
    // p0 + a (p1 - p0) + b (p3 - p0), inside for a and b in [0, 1).
    const float ex = p[1].x - p[0].x, ey = p[1].y - p[0].y, fx = p[3].x - p[0].x, fy = p[3].y - p[0].y;
    const float det = ex * fy - ey * fx;
    if (std::fabs(det) < 1e-6f) return;
    float lo[2] = {p[0].x, p[0].y}, hi[2] = {p[0].x, p[0].y};
    for (int i = 1; i < 4; ++i) {
        lo[0] = std::min(lo[0], p[i].x), hi[0] = std::max(hi[0], p[i].x);
        lo[1] = std::min(lo[1], p[i].y), hi[1] = std::max(hi[1], p[i].y);
    }
    int X0, X1, Y0, Y1;
    span(lo[0], hi[0], clip_.x, clip_.x + clip_.w, X0, X1);
    span(lo[1], hi[1], clip_.y, clip_.y + clip_.h, Y0, Y1);
    const Rgba8 flat{255, 255, 255, 255};
    const bool plain = t && tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255 && !silhouette;
    for (int y = Y0; y < Y1; ++y) {
        auto* d = reinterpret_cast<uint32_t*>(pixels_ + size_t(y) * pitch_);
        for (int x = X0; x < X1; ++x) {
            const float cx = float(x) + 0.5f - p[0].x, cy = float(y) + 0.5f - p[0].y;
            const float a = (cx * fy - cy * fx) / det, b = (ex * cy - ey * cx) / det;
            if (a < 0 || a >= 1 || b < 0 || b >= 1) continue;
            if (!t) {
                blendTexel(d[x], flat, tint, false, false);
                continue;
            }
            const float u = texel[0].x + a * (texel[1].x - texel[0].x) + b * (texel[3].x - texel[0].x);
            const float v = texel[0].y + a * (texel[1].y - texel[0].y) + b * (texel[3].y - texel[0].y);
            const int tx = std::clamp(int(std::floor(u)), 0, t->width - 1);
            const int ty = std::clamp(int(std::floor(v)), 0, t->height - 1);
            blendTexel(d[x], t->base[std::ptrdiff_t(ty) * t->rowStep + tx], tint, plain, silhouette);
        }
    }
}

}  // namespace cb
