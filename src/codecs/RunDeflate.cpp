#include "codecs/RunDeflate.h"

#include "codecs/DeflateTables.h"
#ifdef CB_OWN_INFLATE
#include "codecs/Inflate.h"
#else
#include <libdeflate.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace cb::png {
namespace {

constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;
// A block's Huffman codes are made for this many tokens (a block ends after the row that
// reaches it).
constexpr size_t kBlockTokens = size_t(1) << 15;
// The window buffer takes this much more than the window and a row before it slides.
constexpr size_t kSlide = size_t(64) << 10;
constexpr int kHashBits = 15;
// Inside a match shorter than this every place joins the hash table (a longer one is mostly a
// run, whose places the left and upper candidates find).
constexpr size_t kHashedInside = 8;

constexpr uint32_t kMatchFlag = 0x80000000u;
constexpr int kDistSymbolShift = 25;
// The bit writer makes room for this many tokens at a time.
constexpr size_t kReserveTokens = 4096;
// A row is left unfiltered when at least this share of its pixels repeat a neighbour.
constexpr size_t kRepeatNum = 9;
constexpr size_t kRepeatDen = 10;

using deflate::kCodeLengthOrder;
using deflate::kDistBase;
using deflate::kDistExtra;
using deflate::kLengthBase;
using deflate::kLengthExtra;

struct LengthCode {
    uint16_t symbol;
    uint8_t extraBits;
    uint16_t extra;
};
struct LengthTable {
    LengthCode byLength[kMaxMatch + 1];
    LengthTable() : byLength{} {
        for (size_t len = 3; len <= kMaxMatch; ++len) {
            int i = 28;
            while (kLengthBase[i] > len) --i;
            byLength[len] = {uint16_t(257 + i), kLengthExtra[i], uint16_t(len - kLengthBase[i])};
        }
    }
};
const LengthTable& lengths() {
    static const LengthTable t;
    return t;
}

// The distance symbol of every distance: distances up to 256 by themselves, longer ones by their
// top bits (each symbol above 256 covers a multiple of 128 distances).
struct DistTable {
    uint8_t small[256];  // distance - 1 < 256
    uint8_t large[256];  // (distance - 1) >> 7, for distance - 1 >= 256
    DistTable() : small{}, large{} {
        for (int d = 1; d <= 256; ++d) small[d - 1] = symbolOf(d);
        for (int k = 2; k < 256; ++k) large[k] = symbolOf((k << 7) + 1);
    }
    static uint8_t symbolOf(int dist) {
        int i = 29;
        while (kDistBase[i] > dist) --i;
        return uint8_t(i);
    }
    [[nodiscard]] uint32_t symbol(uint32_t dist) const {
        return dist <= 256 ? small[dist - 1] : large[(dist - 1) >> 7];
    }
};
const DistTable& distances() {
    static const DistTable t;
    return t;
}

// Bits least significant first into a byte buffer that the caller has made large enough: up to 56
// bits a call, written eight bytes at a time.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Room for `bytes` more bytes and the eight a store may write past them.
    void reserve(size_t bytes) {
        if (pos_ + bytes + 8 > out_.size()) out_.resize(std::max(out_.size() * 2, pos_ + bytes + 8));
    }
    void add(uint64_t bits, int count) {
        buf_ |= bits << n_;
        n_ += count;
    }
    // Stores the whole bytes gathered; at most 7 bits stay.
    void flushBytes() {
        std::memcpy(out_.data() + pos_, &buf_, 8);
        pos_ += size_t(n_ >> 3);
        buf_ = (n_ & ~7) == 64 ? 0 : buf_ >> (n_ & ~7);
        n_ &= 7;
    }
    void put(uint32_t bits, int count) {
        add(bits, count);
        flushBytes();
    }
    // Pads the last byte and cuts the buffer to what was written.
    void finish() {
        flushBytes();
        if (n_ > 0) ++pos_;
        out_.resize(pos_);
        buf_ = 0;
        n_ = 0;
    }
    void putByte(uint8_t b) {  // only on a byte boundary
        out_[pos_++] = b;
    }
    [[nodiscard]] size_t bytes() const { return pos_; }

private:
    std::vector<uint8_t>& out_;
    size_t pos_ = 0;
    uint64_t buf_ = 0;
    int n_ = 0;
};

// Huffman code lengths of at most maxBits for n symbols. Frequencies are flattened until the
// tree fits; at least two symbols always get a code, so every tree is complete.
void codeLengths(const uint32_t* freqIn, int n, int maxBits, uint8_t* len) {
    std::vector<uint32_t> f(freqIn, freqIn + n);
    int used = int(std::count_if(f.begin(), f.end(), [](uint32_t v) { return v != 0; }));
    for (int i = 0; used < 2 && i < n; ++i)
        if (!f[size_t(i)]) f[size_t(i)] = 1, ++used;
    std::vector<int> sym;
    std::vector<uint64_t> w;
    std::vector<int> parent, depth;
    for (;;) {
        sym.clear();
        for (int i = 0; i < n; ++i)
            if (f[size_t(i)]) sym.push_back(i);
        std::stable_sort(sym.begin(), sym.end(), [&](int a, int b) { return f[size_t(a)] < f[size_t(b)]; });
        const size_t m = sym.size(), nodes = 2 * m - 1;
        w.assign(nodes, 0);
        parent.assign(nodes, 0);
        depth.assign(nodes, 0);
        for (size_t k = 0; k < m; ++k) w[k] = f[size_t(sym[k])];
        // Two queues: the sorted leaves and the internal nodes, made in rising weight order.
        size_t leaf = 0, inner = m;
        auto pick = [&](size_t next) {
            if (leaf < m && (inner >= next || w[leaf] <= w[inner])) return leaf++;
            return inner++;
        };
        for (size_t next = m; next < nodes; ++next) {
            size_t a = pick(next), b = pick(next);
            w[next] = w[a] + w[b];
            parent[a] = parent[b] = int(next);
        }
        int deepest = 0;
        for (size_t k = nodes - 1; k-- > 0;) {
            depth[k] = depth[size_t(parent[k])] + 1;
            if (k < m) deepest = std::max(deepest, depth[k]);
        }
        if (deepest <= maxBits) {
            std::fill(len, len + n, uint8_t(0));
            for (size_t k = 0; k < m; ++k) len[sym[k]] = uint8_t(depth[k]);
            return;
        }
        for (auto& v : f)
            if (v) v = (v >> 1) | 1;
    }
}

// Canonical codes, bit-reversed for the least-significant-bit-first stream.
void canonicalCodes(const uint8_t* len, int n, uint16_t* code) {
    int count[16] = {};
    for (int i = 0; i < n; ++i) ++count[len[i]];
    count[0] = 0;
    int next[16] = {};
    for (int bits = 1, c = 0; bits < 16; ++bits) {
        c = (c + count[bits - 1]) << 1;
        next[bits] = c;
    }
    for (int i = 0; i < n; ++i) {
        if (!len[i]) continue;
        uint32_t c = uint32_t(next[len[i]]++), r = 0;
        for (int b = 0; b < len[i]; ++b) r |= ((c >> b) & 1u) << (len[i] - 1 - b);
        code[i] = uint16_t(r);
    }
}

// One block with its own dynamic codes over `n` tokens with frequencies `lf` and `df` (the
// end-of-block symbol is counted here). A token is a literal byte, or kMatchFlag | distance
// symbol << kDistSymbolShift | length << 16 | distance.
void writeBlock(BitWriter& bw, const uint32_t* tokens, size_t n, uint32_t* lf, uint32_t* df, bool final) {
    const auto& lt = lengths();
    lf[256] = 1;
    uint8_t ll[286], dl[30];
    codeLengths(lf, 286, 15, ll);
    codeLengths(df, 30, 15, dl);
    int hlit = 286, hdist = 30;
    while (hlit > 257 && !ll[hlit - 1]) --hlit;
    while (hdist > 1 && !dl[hdist - 1]) --hdist;

    // The code lengths, run-length coded with symbols 16 (repeat), 17 and 18 (zeros).
    uint8_t all[286 + 30];
    std::memcpy(all, ll, size_t(hlit));
    std::memcpy(all + hlit, dl, size_t(hdist));
    const size_t allCount = size_t(hlit + hdist);
    std::pair<uint8_t, uint8_t> rle[286 + 30];
    size_t rleCount = 0;
    for (size_t i = 0; i < allCount;) {
        const uint8_t v = all[i];
        size_t run = 1;
        while (i + run < allCount && all[i + run] == v) ++run;
        size_t r = run;
        if (v == 0) {
            for (; r >= 11; r -= std::min<size_t>(r, 138))
                rle[rleCount++] = {18, uint8_t(std::min<size_t>(r, 138) - 11)};
            if (r >= 3) rle[rleCount++] = {17, uint8_t(r - 3)}, r = 0;
        } else {
            rle[rleCount++] = {v, 0};
            for (--r; r >= 3; r -= std::min<size_t>(r, 6)) rle[rleCount++] = {16, uint8_t(std::min<size_t>(r, 6) - 3)};
        }
        for (; r > 0; --r) rle[rleCount++] = {v, 0};
        i += run;
    }
    uint32_t cf[19] = {};
    for (size_t k = 0; k < rleCount; ++k) ++cf[rle[k].first];
    uint8_t cl[19];
    codeLengths(cf, 19, 7, cl);
    int hclen = 19;
    while (hclen > 4 && !cl[kCodeLengthOrder[hclen - 1]]) --hclen;
    uint16_t cc[19] = {}, lc[286] = {}, dc[30] = {};
    canonicalCodes(cl, 19, cc);
    canonicalCodes(ll, 286, lc);
    canonicalCodes(dl, 30, dc);

    bw.reserve(1024);  // the header: 1 + 2 + 5 + 5 + 4 bits, 19 * 3 and 316 * 7 at most
    bw.put(final ? 1 : 0, 1);
    bw.put(2, 2);  // dynamic Huffman codes
    bw.put(uint32_t(hlit - 257), 5);
    bw.put(uint32_t(hdist - 1), 5);
    bw.put(uint32_t(hclen - 4), 4);
    for (int k = 0; k < hclen; ++k) bw.put(cl[kCodeLengthOrder[k]], 3);
    for (size_t k = 0; k < rleCount; ++k) {
        const auto [sym, e] = rle[k];
        bw.add(cc[sym], cl[sym]);
        if (sym == 16)
            bw.add(e, 2);
        else if (sym == 17)
            bw.add(e, 3);
        else if (sym == 18)
            bw.add(e, 7);
        bw.flushBytes();
    }
    // The literal/length and distance codes with their lengths in one word each, and each
    // length's code with its extra bits behind it (20 bits at most) and their count.
    uint32_t litCode[286], distCodeBits[30], lengthBits[kMaxMatch + 1];
    uint8_t lengthCount[kMaxMatch + 1];
    for (int i = 0; i < 286; ++i) litCode[i] = uint32_t(lc[i]) | uint32_t(ll[i]) << 16;
    for (int i = 0; i < 30; ++i) distCodeBits[i] = uint32_t(dc[i]) | uint32_t(dl[i]) << 16;
    for (size_t len = 3; len <= kMaxMatch; ++len) {
        const LengthCode& l = lt.byLength[len];
        lengthBits[len] = uint32_t(lc[l.symbol]) | uint32_t(l.extra) << ll[l.symbol];
        lengthCount[len] = uint8_t(ll[l.symbol] + l.extraBits);
    }
    for (size_t k = 0; k < n; ++k) {
        // Room for the next tokens at their longest (a literal is 15 bits at most, a match 48),
        // made as the stream grows.
        if ((k & (kReserveTokens - 1)) == 0) bw.reserve(kReserveTokens * 6);
        const uint32_t t = tokens[k];
        if (t & kMatchFlag) {
            // Length, distance code and distance extra bits in one store: 48 bits at most.
            const size_t len = (t >> 16) & 0x1ff;
            const uint32_t dist = t & 0xffff, ds = (t >> kDistSymbolShift) & 0x1f;
            const uint32_t dcb = distCodeBits[ds];
            const int dlen = int(dcb >> 16), lcount = lengthCount[len];
            const uint64_t distBits = uint64_t(dcb & 0xffff) | uint64_t(dist - kDistBase[ds]) << dlen;
            bw.add(lengthBits[len] | distBits << lcount, lcount + dlen + kDistExtra[ds]);
        } else {
            const uint32_t lcb = litCode[t];
            bw.add(lcb & 0xffff, int(lcb >> 16));
        }
        bw.flushBytes();
    }
    bw.reserve(16);  // the end of the block, and the last byte of the stream
    const uint32_t eob = litCode[256];
    bw.put(eob & 0xffff, int(eob >> 16));
}

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline __attribute__((always_inline)) size_t matchLength(const uint8_t* a, const uint8_t* b, size_t max) {
    size_t n = 0;
#if defined(__SSE2__)
    while (n + 16 <= max) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        if (same != 0xffffu) return n + size_t(__builtin_ctz(~same));
        n += 16;
    }
#endif
    while (n + 8 <= max) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + size_t(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

// Set bits of v (without the processor's instruction, which the baseline target lacks).
inline int bitCount(uint64_t v) {
    v -= (v >> 1) & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return int((v * 0x0101010101010101u) >> 56);
}

inline uint32_t residual(int v) { return uint32_t(std::min(v & 0xff, 256 - (v & 0xff))); }

// The predictor of PNG row filter f for byte i of the row.
inline uint8_t predict(int f, const uint8_t* cur, const uint8_t* prev, size_t i) {
    const int a = i >= 4 ? cur[i - 4] : 0, b = prev[i];
    switch (f) {
        case 1: return uint8_t(a);
        case 2: return uint8_t(b);
        case 3: return uint8_t((a + b) >> 1);
        default: return 0;
    }
}

#if defined(__SSE2__)
// |v| of each byte read as a signed residual (v or 256 - v, the smaller).
inline __m128i absResidual(__m128i v) { return _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v)); }
// (a + b) >> 1 per byte, rounded down as PNG's average filter does.
inline __m128i floorAverage(__m128i a, __m128i b) {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}
#endif

uint8_t smallestResidualFilter(const uint8_t* cur, const uint8_t* prev, size_t w);

// How many of a row's w pixels may repeat neither neighbour for it to stay unfiltered (negative:
// none may, so no row of that width stays unfiltered).
std::ptrdiff_t allowedMisses(size_t w) {
    return std::ptrdiff_t(w) - 1 - std::ptrdiff_t((w * kRepeatNum + kRepeatDen - 1) / kRepeatDen);
}

// chooseFilter's test for an unfiltered row, made while copying the row to dst: bit x of eqL
// (pixel x equals the pixel to its left, x >= 1) and of eqU (pixel x equals the one above), 64
// pixels a word, the bits past the row clear. The masks are whole only when it answers true: it
// stops at the first word past too many misses.
bool repeatsWithMasks(const uint8_t* cur, const uint8_t* prev, size_t w, uint64_t* eqL, uint64_t* eqU, uint8_t* dst) {
    const std::ptrdiff_t mayMiss = allowedMisses(w);
    if (mayMiss < 0) return false;
    std::ptrdiff_t misses = 0;
    uint64_t l = 0, u = 0;
    // Ends the word holding pixels up to x (exclusive); pixel 0 is never counted.
    auto endWord = [&](size_t x) {
        const size_t k = (x - 1) >> 6;
        const size_t n = x - (k << 6);
        const uint64_t valid =
            (n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) & (k == 0 ? ~uint64_t(1) : ~uint64_t(0));
        eqL[k] = l;
        eqU[k] = u;
        misses += bitCount(~(l | u) & valid);
        l = u = 0;
        return misses <= mayMiss;
    };
    size_t x = 0;
    for (; x < w && x < 4; ++x) {
        const uint32_t v = load32(cur + 4 * x);
        std::memcpy(dst + 4 * x, &v, 4);
        l |= uint64_t(x > 0 && v == load32(cur + 4 * x - 4)) << x;
        u |= uint64_t(v == load32(prev + 4 * x)) << x;
    }
#if defined(__SSE2__)
    for (; x + 4 <= w; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + 4 * x));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + 4 * x - 4));
        const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), v);
        l |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, left)))) << (x & 63);
        u |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, up)))) << (x & 63);
        if ((x & 63) == 60 && !endWord(x + 4)) return false;
    }
#endif
    for (; x < w; ++x) {
        const uint32_t v = load32(cur + 4 * x);
        std::memcpy(dst + 4 * x, &v, 4);
        l |= uint64_t(v == load32(cur + 4 * x - 4)) << (x & 63);
        u |= uint64_t(v == load32(prev + 4 * x)) << (x & 63);
        if ((x & 63) == 63 && !endWord(x + 1)) return false;
    }
    if ((w & 63) != 0 && !endWord(w)) return false;
    eqL[(w + 63) >> 6] = eqU[(w + 63) >> 6] = 0;  // the bits past the row, for runs that reach its end
    return true;
}

}  // namespace

// The row's filter: none when nearly every pixel repeats its left or upper neighbour (the
// matches then carry the row); otherwise the one of none, sub, up and average with the smallest
// sum of absolute residuals. Paeth is left out: it saves a few per cent here but its decoding is
// the slowest.
uint8_t chooseFilter(const uint8_t* cur, const uint8_t* prev, size_t w) {
    // At least kRepeatNum / kRepeatDen of the row's w pixels repeat: the count stops at the first
    // miss too many.
    const std::ptrdiff_t mayMiss = allowedMisses(w);
    if (mayMiss >= 0) {
        std::ptrdiff_t misses = 0;
        size_t x = 1;
#if defined(__SSE2__)
        // Four pixels a step, the count checked after each.
        for (; x + 4 <= w && misses <= mayMiss; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + 4 * x));
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + 4 * x - 4));
            const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + 4 * x));
            const __m128i same = _mm_or_si128(_mm_cmpeq_epi32(p, left), _mm_cmpeq_epi32(p, up));
            // Pixels that repeat neither neighbour, by the mask of those that do.
            constexpr uint8_t kMissesOf[16] = {4, 3, 3, 2, 3, 2, 2, 1, 3, 2, 2, 1, 2, 1, 1, 0};
            misses += kMissesOf[_mm_movemask_ps(_mm_castsi128_ps(same))];
        }
#endif
        for (; x < w && misses <= mayMiss; ++x) {
            const uint32_t p = load32(cur + 4 * x);
            misses += p != load32(cur + 4 * x - 4) && p != load32(prev + 4 * x);
        }
        if (misses <= mayMiss) return 0;
    }
    return smallestResidualFilter(cur, prev, w);
}

namespace {

// The one of none, sub, up and average with the smallest sum of absolute residuals.
uint8_t smallestResidualFilter(const uint8_t* cur, const uint8_t* prev, size_t w) {
    // `prev` is a row of zeros for the first row.
    uint32_t sum[4] = {};
    auto add = [&](int x, int a, int b) {
        sum[0] += residual(x);
        sum[1] += residual(x - a);
        sum[2] += residual(x - b);
        sum[3] += residual(x - ((a + b) >> 1));
    };
    const size_t rowBytes = 4 * w;
    for (size_t i = 0; i < 4; ++i) add(cur[i], 0, prev[i]);
    size_t i = 4;
#if defined(__SSE2__)
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= rowBytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        s0 = _mm_add_epi64(s0, _mm_sad_epu8(absResidual(x), zero));
        s1 = _mm_add_epi64(s1, _mm_sad_epu8(absResidual(_mm_sub_epi8(x, a)), zero));
        s2 = _mm_add_epi64(s2, _mm_sad_epu8(absResidual(_mm_sub_epi8(x, b)), zero));
        s3 = _mm_add_epi64(s3, _mm_sad_epu8(absResidual(_mm_sub_epi8(x, floorAverage(a, b))), zero));
    }
    auto total = [](__m128i v) {
        return uint32_t(_mm_cvtsi128_si32(v)) + uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    };
    sum[0] += total(s0);
    sum[1] += total(s1);
    sum[2] += total(s2);
    sum[3] += total(s3);
#endif
    for (; i < rowBytes; ++i) add(cur[i], cur[i - 4], prev[i]);
    return uint8_t(std::min_element(sum, sum + 4) - sum);
}

}  // namespace

void filterRow(uint8_t f, const uint8_t* cur, const uint8_t* prev, size_t w, uint8_t* dst) {
    const size_t rowBytes = w * 4;
    dst[0] = f;
    if (f == 0) {
        std::memcpy(dst + 1, cur, rowBytes);
        return;
    }
    for (size_t i = 0; i < 4 && i < rowBytes; ++i) dst[1 + i] = uint8_t(cur[i] - predict(f, cur, prev, i));
    uint8_t* d = dst + 1;
    size_t i = 4;
#if defined(__SSE2__)
    for (; i + 16 <= rowBytes; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i - 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        const __m128i p = f == 1 ? a : f == 2 ? b : floorAverage(a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_sub_epi8(x, p));
    }
#endif
    switch (f) {
        case 1:
            for (; i < rowBytes; ++i) d[i] = uint8_t(cur[i] - cur[i - 4]);
            break;
        case 2:
            for (; i < rowBytes; ++i) d[i] = uint8_t(cur[i] - prev[i]);
            break;
        default:
            for (; i < rowBytes; ++i) d[i] = uint8_t(cur[i] - ((cur[i - 4] + prev[i]) >> 1));
            break;
    }
}

namespace {

// The match at distance d at q, byte o of a row's pixels (past its first pixel), of at most lim
// bytes, by the mask of the row's pixels that repeat the one d bytes back: the rest of q's pixel,
// the whole pixels after it, and the first bytes of the pixel that differs.
inline size_t maskedMatchLength(const uint8_t* q, size_t o, const uint64_t* m, size_t d, size_t lim) {
    const size_t r = o & 3;
    const uint8_t* px = q - r;
    const uint32_t head = (load32(px) ^ load32(px - d)) >> (8 * r);
    if (head) return size_t(__builtin_ctz(head)) >> 3;
    const size_t j = (o >> 2) + 1, k = j >> 6, sh = j & 63;
    uint64_t bits = m[k] >> sh;
    if (sh) bits |= m[k + 1] << (64 - sh);
    const size_t n = ~bits ? size_t(__builtin_ctzll(~bits)) : 64;
    const uint8_t* t = px + 4 + 4 * n;
    const uint32_t tail = load32(t) ^ load32(t - d);
    return std::min(lim, 4 - r + 4 * n + (tail ? size_t(__builtin_ctz(tail)) >> 3 : 4));
}

// A stream's large buffers, which each thread keeps from one stream to the next (about 400 KB
// for a picture 1600 pixels wide): the next picture finds them allocated and in the cache.
struct SpareBuffers {
    std::vector<uint8_t> win;
    std::vector<uint16_t> head;
    std::vector<uint32_t> tokens;
};
SpareBuffers& spareBuffers() {
    thread_local SpareBuffers spare;
    return spare;
}

}  // namespace

struct RunDeflateStream::State {
    State(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride)
        : rgba(rgba),
          stride(stride),
          height(size_t(height)),
          w(size_t(width)),
          rowBytes(w * 4),
          line(rowBytes + 1),
          useUp(line <= kWindow),
          win(std::move(spareBuffers().win)),
          head(std::move(spareBuffers().head)),
          bw(out),
          zeroRow(rowBytes, 0),
          tokens(std::move(spareBuffers().tokens)),
          eqL((w + 63) / 64 + 2, 0),
          eqU(eqL) {
        // Only the hash table starts cleared: every byte of the window is written before it is
        // read, every token before it is coded.
        win.resize(kWindow + line + kSlide + 32);
        head.assign(size_t(2) << kHashBits, 0);
        tokens.resize(kBlockTokens + line + 1);
        out.resize(std::min<size_t>(line * this->height / 64, size_t(1) << 20) + 4096);
        bw.put(0x78, 8);  // zlib: deflate, 32 KB window
        bw.put(0x01, 8);  // fastest compression, no dictionary
    }
    ~State() {
        SpareBuffers& spare = spareBuffers();
        spare.win = std::move(win);
        spare.head = std::move(head);
        spare.tokens = std::move(tokens);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    const uint8_t* rgba;
    std::ptrdiff_t stride;
    size_t height, w, rowBytes, line;
    bool useUp;
    // The scanlines as the decoder will see them, from absolute position `base` on: the rows of the
    // window behind the current one and the current one.
    std::vector<uint8_t> win;
    size_t base = 0;
    std::vector<uint16_t> head;  // the last two places each hash was seen (their positions modulo 64 K)
    uint32_t lastDist = 0;
    std::vector<uint8_t> out;
    BitWriter bw;
    std::vector<uint8_t> zeroRow;  // what the first row's filters see above it
    std::vector<uint32_t> tokens;
    size_t ntokens = 0;
    // The current row's pixels that repeat their left and upper neighbours, when it is unfiltered.
    std::vector<uint64_t> eqL, eqU;
    bool lastUnfiltered = false;  // the row before this one went into the window as it is
    uint32_t lf[286] = {}, df[30] = {};
    uint32_t adler = 1;
    size_t y = 0;

    void endBlock(bool final) {
        writeBlock(bw, tokens.data(), ntokens, lf, df, final);
        ntokens = 0;
        std::fill(std::begin(lf), std::end(lf), 0u);
        std::fill(std::begin(df), std::end(df), 0u);
    }
    // What the match finder knows of the row being made tokens.
    struct RowFacts {
        const uint8_t* q0;  // the row's filter byte in the window
        uint32_t last;      // the distance of the last match
        uint32_t up;        // one row up, or 4 where that is beyond the window
        // Every candidate distance reaches back into the window's memory (all rows but the first
        // few).
        bool roomy;
        bool masks, maskUp;  // eqL (and eqU) speak for the row (and the row above)
    };
    inline void longestMatch(RowFacts& f, const uint8_t* q, size_t p, size_t lim, size_t& best, uint32_t& bestDist);
    void row();
};

// The longest match at q (absolute position p) with at most lim bytes: its length in `best` (0
// when none reaches three bytes) and distance in `bestDist`.
__attribute__((always_inline)) inline void RunDeflateStream::State::longestMatch(RowFacts& f, const uint8_t* q,
                                                                                 size_t p, size_t lim, size_t& best,
                                                                                 uint32_t& bestDist) {
    best = 0;
    bestDist = 0;
    if (lim < 4) {  // the row's last bytes
        if (p >= 4) best = matchLength(q, q - 4, lim), bestDist = 4;
        if (best < 3) best = 0;
        return;
    }
    const bool onMasks = f.masks && q - f.q0 >= 5;  // from the row's second pixel on
    size_t runL = 0;
    if (onMasks) {
        runL = maskedMatchLength(q, size_t(q - f.q0) - 1, eqL.data(), 4, lim);
        if (runL == lim) {  // a run as long as a match may be: nothing else is looked at
            best = lim, bestDist = 4;
            return;
        }
    }
    uint16_t* const table = head.data();
    uint16_t* const table2 = head.data() + (size_t(1) << kHashBits);
    const uint32_t x = load32(q);
    const uint32_t h = (x * 0x9E3779B1u) >> (32 - kHashBits);
    const size_t c1 = table[h], c2 = table2[h];
    table2[h] = table[h];
    table[h] = uint16_t(p);
    // The hashed places that are in the window (an empty slot or one too far back stands for
    // the pixel to the left, which is looked at anyway). A slot holds the place modulo 64 K:
    // one older than that may name a place inside the window with other bytes, which the
    // byte tests below turn down.
    const size_t e1 = (p - c1) & 0xffff, e2 = (p - c2) & 0xffff;
    const size_t d1 = e1 - 1 < kWindow ? e1 : 4, d2 = e2 - 1 < kWindow ? e2 : 4;
    const uint32_t dl = f.last ? f.last : 4u, up = f.up;
    if (f.roomy) {
        // Most places of a busy row have no match: one test of all five candidates together,
        // where a branch each would be guessed wrong half the time.
        constexpr uint32_t k3 = 0xffffffu;
        // (On integers: | of booleans is what clang's warning takes for a mistyped ||.)
        const unsigned hits = unsigned(!((x ^ load32(q - 4)) & k3)) | unsigned(!((x ^ load32(q - up)) & k3)) |
                              unsigned(!((x ^ load32(q - dl)) & k3)) | unsigned(x == load32(q - d1)) |
                              unsigned(x == load32(q - d2));
        const bool any = hits != 0;
        if (!any) return;
    }
    // A candidate is measured only when its first three bytes agree and, once there is a
    // match, the four bytes that end one past it: a longer match has them all.
    auto measure = [&](size_t d) __attribute__((always_inline)) {
        if (best >= 3 && load32(q + best - 3) != load32(q - d + best - 3)) return;
        const size_t len = matchLength(q, q - d, lim);
        if (len > best) best = len, bestDist = uint32_t(d);
    };
    auto take = [&](size_t len, size_t d) {
        if (len > best) best = len, bestDist = uint32_t(d);
    };
    auto consider = [&](size_t d) __attribute__((always_inline)) {
        if (d > p || ((x ^ load32(q - d)) & 0xffffffu)) return;
        measure(d);
    };
    if (onMasks) {
        take(runL, 4);
        if (best < lim && f.maskUp)
            take(maskedMatchLength(q, size_t(q - f.q0) - 1, eqU.data(), line, lim), line);
        else if (best < lim && useUp)
            consider(line);
    } else {
        consider(4);
        if (best < lim && useUp) consider(line);
    }
    if (best < lim && dl != 4 && dl != up) consider(dl);
    // The hashed places only with all four bytes the same: their distances cost more bits.
    for (const size_t d : {d1, d2}) {
        if (best >= lim || d == 4 || d == up || d == dl || d > p || load32(q - d) != x) continue;
        measure(d);
    }
    if (best < 3) best = 0;
}

// Filters row y into the window and turns it into tokens: at each byte the longest of the matches
// at the pixel to the left, one row up, the distance of the last match and the two last places
// with the same four bytes (a two-way hash table), taken greedily; a literal where none reaches
// three bytes (four for the hashed places, whose distances cost more bits).
void RunDeflateStream::State::row() {
    const size_t rowStart = y * line, end = rowStart + line;
    if (end - base > win.size() - 32) {  // keep the window's worth of rows behind this one
        const size_t shift = rowStart - kWindow - base;
        std::memmove(win.data(), win.data() + shift, kWindow);
        base += shift;
    }
    const uint8_t* cur = rgba + std::ptrdiff_t(y) * stride;
    const uint8_t* prev = y ? rgba + std::ptrdiff_t(y - 1) * stride : zeroRow.data();
    uint8_t* const q0 = win.data() + (rowStart - base);
    // chooseFilter's choice; an unfiltered row leaves its masks of repeated pixels.
    const bool masks = repeatsWithMasks(cur, prev, w, eqL.data(), eqU.data(), q0 + 1);
    if (masks)
        q0[0] = 0;
    else
        filterRow(smallestResidualFilter(cur, prev, w), cur, prev, w, q0);
    // The masks speak for the window's bytes: the row's own always, the row above only when it
    // is the picture's row as it is.
    const bool maskUp = masks && useUp && y > 0 && lastUnfiltered;
    lastUnfiltered = q0[0] == 0;
#ifdef CB_OWN_INFLATE
    adler = zlib::adler32(adler, q0, line);
#else
    adler = uint32_t(libdeflate_adler32(adler, q0, line));
#endif

    const auto& lt = lengths();
    const auto& dt = distances();
    uint32_t* const tok = tokens.data();
    size_t nt = ntokens;
    uint16_t* const table = head.data();
    uint16_t* const table2 = head.data() + (size_t(1) << kHashBits);
    const uint8_t* const qend = q0 + line;
    RowFacts facts{q0, lastDist, useUp ? uint32_t(line) : 4u, rowStart - base >= kWindow, masks, maskUp};
    const uint8_t* q = q0;
    size_t p = rowStart;
    // The next row is asked of memory while this one becomes tokens, a few cache lines a token,
    // so that its test and copy find it in the cache.
    const uint8_t* ahead = y + 1 < height ? cur + stride : nullptr;
    const uint8_t* const aheadEnd = ahead ? ahead + rowBytes : nullptr;
    while (q < qend) {
        if (ahead < aheadEnd) {
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
            __builtin_prefetch(ahead + 192);
            ahead += 256;
        }
        size_t best;
        uint32_t bestDist;
        longestMatch(facts, q, p, std::min<size_t>(kMaxMatch, size_t(qend - q)), best, bestDist);
        if (best) {
            const uint32_t ds = dt.symbol(bestDist);
            tok[nt++] = kMatchFlag | ds << kDistSymbolShift | uint32_t(best) << 16 | bestDist;
            ++lf[lt.byLength[best].symbol];
            ++df[ds];
            facts.last = bestDist;
            if (best < kHashedInside && size_t(qend - q) >= best + 4)
                for (size_t k = 1; k < best; ++k) {
                    const uint32_t h = (load32(q + k) * 0x9E3779B1u) >> (32 - kHashBits);
                    table2[h] = table[h];
                    table[h] = uint16_t(p + k);
                }
            q += best;
            p += best;
        } else {
            tok[nt++] = *q;
            ++lf[*q];
            ++q;
            ++p;
        }
    }
    ntokens = nt;
    lastDist = facts.last;
    if (ntokens >= kBlockTokens) endBlock(false);
}

RunDeflateStream::RunDeflateStream(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride)
    : s_(width > 0 && height > 0 ? std::make_unique<State>(rgba, width, height, stride) : nullptr) {}

RunDeflateStream::~RunDeflateStream() = default;

bool RunDeflateStream::done() const { return !s_ || s_->y >= s_->height; }

bool RunDeflateStream::rows(int count) {
    if (done()) return true;
    State& st = *s_;
    const size_t last = std::min(st.height, st.y + size_t(std::max(count, 0)));
    for (; st.y < last; ++st.y) st.row();
    return done();
}

std::vector<uint8_t> RunDeflateStream::finish() {
    if (!s_) return {};
    rows(int(s_->height));
    State& st = *s_;
    st.endBlock(true);
    st.bw.finish();
    for (int k = 24; k >= 0; k -= 8) st.out.push_back(uint8_t(st.adler >> k));
    std::vector<uint8_t> out = std::move(st.out);
    s_.reset();
    return out;
}

std::vector<uint8_t> runDeflateRgba(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride) {
    RunDeflateStream stream(rgba, width, height, stride);
    return stream.finish();
}

}  // namespace cb::png
