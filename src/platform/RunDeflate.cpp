#include "platform/RunDeflate.h"

#ifdef CB_OWN_INFLATE
#include "platform/Inflate.h"
#else
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cb::png {
namespace {

constexpr size_t kMaxMatch = 258;
constexpr size_t kWindow = 32768;
// Checked only after a whole row, so a block can exceed this by up to one scanline of tokens.
constexpr size_t kBlockTokens = size_t(1) << 17;
// Literal tokens are below 256, so the top bit cannot collide with them.
constexpr uint32_t kMatchFlag = 0x80000000u;
// A row is left unfiltered when at least this share of its pixels repeat a neighbour.
constexpr size_t kRepeatNum = 9;
constexpr size_t kRepeatDen = 10;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct LengthCode {
    uint16_t symbol;
    uint8_t extraBits;
    uint16_t extra;
};
struct LengthTable {
    LengthCode byLength[kMaxMatch + 1];
    LengthTable() : byLength{} {
        // Lengths 0 to 2 stay zeroed, as deflate has no code for them. Length 20 stops at base 19,
        // index 12: symbol 269 with 2 extra bits of value 1.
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

struct DistCode {
    uint16_t symbol = 0;
    uint8_t extraBits = 0;
    uint16_t extra = 0;
};
// Expects a distance from 1 to 32768. Distance 4 gives symbol 3 without extra bits; 401, the
// scanline of a 100-pixel row, gives symbol 17 with 7 extra bits of value 16.
DistCode distCode(size_t dist) {
    int i = 29;
    while (kDistBase[i] > dist) --i;
    return {uint16_t(i), kDistExtra[i], uint16_t(dist - kDistBase[i])};
}

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Adds bits least significant first; at most 7 stay buffered afterwards. The value must have
    // no bits set above count, because they would be mixed into the next one.
    void put(uint32_t bits, int count) {
        buf_ |= uint64_t(bits) << n_;
        n_ += count;
        while (n_ >= 8) {
            out_.push_back(uint8_t(buf_));
            buf_ >>= 8;
            n_ -= 8;
        }
    }
    void flush() {
        if (n_ > 0) out_.push_back(uint8_t(buf_));
        buf_ = 0;
        n_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t buf_ = 0;
    int n_ = 0;
};

// Huffman code lengths of at most maxBits for n symbols. Frequencies are flattened until the
// tree fits; at least two symbols always get a code, so every tree is complete.
void codeLengths(const uint32_t* freqIn, int n, int maxBits, uint8_t* len) {
    std::vector<uint32_t> f(freqIn, freqIn + n);
    int used = int(std::count_if(f.begin(), f.end(), [](uint32_t v) { return v != 0; }));
    // A lone symbol would be the root of its tree, with depth 0 and so no code. A block without
    // matches gets distance symbols 0 and 1 at one bit each.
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
        // Leaves take indices 0 to m - 1, inner nodes follow, and the root comes last.
        const size_t m = sym.size(), nodes = 2 * m - 1;
        w.assign(nodes, 0);
        parent.assign(nodes, 0);
        depth.assign(nodes, 0);
        for (size_t k = 0; k < m; ++k) w[k] = f[size_t(sym[k])];
        // Two queues: the sorted leaves and the internal nodes, made in rising weight order.
        size_t leaf = 0, inner = m;
        auto pick = [&](size_t next) {
            // inner >= next means that no finished inner node is waiting. On equal weights the
            // leaf wins, which keeps the tree shallow.
            if (leaf < m && (inner >= next || w[leaf] <= w[inner])) return leaf++;
            return inner++;
        };
        for (size_t next = m; next < nodes; ++next) {
            size_t a = pick(next), b = pick(next);
            w[next] = w[a] + w[b];
            parent[a] = parent[b] = int(next);
        }
        int deepest = 0;
        // A parent has a higher index than its children, so walking down from the root finds each
        // parent's depth ready.
        for (size_t k = nodes - 1; k-- > 0;) {
            depth[k] = depth[size_t(parent[k])] + 1;
            if (k < m) deepest = std::max(deepest, depth[k]);
        }
        if (deepest <= maxBits) {
            std::fill(len, len + n, uint8_t(0));
            for (size_t k = 0; k < m; ++k) len[sym[k]] = uint8_t(depth[k]);
            return;
        }
        // Halving narrows the gap between rare and common symbols, and the 1 keeps used ones
        // non-zero: 1000 and 1 become 501 and 1. At worst all weights reach 1, and that balanced
        // tree fits.
        for (auto& v : f)
            if (v) v = (v >> 1) | 1;
    }
}

// Canonical codes, bit-reversed for the least-significant-bit-first stream.
void canonicalCodes(const uint8_t* len, int n, uint16_t* code) {
    int count[16] = {};
    for (int i = 0; i < n; ++i) ++count[len[i]];
    // Length 0 means no code and must not shift the first code of length 1.
    count[0] = 0;
    int next[16] = {};
    // Lengths 1, 2, 2 give first codes 0 and 2, so the symbols get 0, 10 and 11, stored reversed
    // as 0, 01 and 11.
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

// One block with its own dynamic codes. A token is a literal byte, or kMatchFlag | length << 1
// | which distance (0: the pixel to the left, 1: one row up).
void writeBlock(BitWriter& bw, const std::vector<uint32_t>& tokens, bool final, const DistCode dist[2]) {
    const auto& lt = lengths();
    uint32_t lf[286] = {}, df[30] = {};
    for (uint32_t t : tokens) {
        if (t & kMatchFlag) {
            ++lf[lt.byLength[(t >> 1) & 0x1ff].symbol];
            ++df[dist[t & 1].symbol];
        } else {
            ++lf[t];
        }
    }
    // Symbol 256 ends the block and is written once, after the tokens.
    lf[256] = 1;
    uint8_t ll[286], dl[30];
    codeLengths(lf, 286, 15, ll);
    codeLengths(df, 30, 15, dl);
    // Trailing symbols without a code are not sent. The lower limits 257 and 1 are what the header
    // fields subtract.
    int hlit = 286, hdist = 30;
    while (hlit > 257 && !ll[hlit - 1]) --hlit;
    while (hdist > 1 && !dl[hdist - 1]) --hdist;

    // The code lengths, run-length coded with symbols 16 (repeat), 17 and 18 (zeros).
    std::vector<uint8_t> all(ll, ll + hlit);
    // Both lists form one sequence, so a run may cross from the literal lengths into the distance
    // lengths.
    all.insert(all.end(), dl, dl + hdist);
    std::vector<std::pair<uint8_t, uint8_t>> rle;
    for (size_t i = 0; i < all.size();) {
        const uint8_t v = all[i];
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == v) ++run;
        size_t r = run;
        if (v == 0) {
            // 150 zeros go out as 138 + 12: symbol 18 twice, with extra values 127 and 1.
            for (; r >= 11; r -= std::min<size_t>(r, 138)) rle.push_back({18, uint8_t(std::min<size_t>(r, 138) - 11)});
            if (r >= 3) rle.push_back({17, uint8_t(r - 3)}), r = 0;
        } else {
            // Symbol 16 repeats the previous length, so the value itself goes first: eight 5s
            // become a 5, a repeat of 6 and a single 5.
            rle.push_back({v, 0});
            for (--r; r >= 3; r -= std::min<size_t>(r, 6)) rle.push_back({16, uint8_t(std::min<size_t>(r, 6) - 3)});
        }
        for (; r > 0; --r) rle.push_back({v, 0});
        i += run;
    }
    uint32_t cf[19] = {};
    for (auto& [s, e] : rle) ++cf[s];
    uint8_t cl[19];
    // The limit is 7 because each of these lengths is sent in 3 bits.
    codeLengths(cf, 19, 7, cl);
    int hclen = 19;
    while (hclen > 4 && !cl[kCodeLengthOrder[hclen - 1]]) --hclen;
    uint16_t cc[19] = {}, lc[286] = {}, dc[30] = {};
    canonicalCodes(cl, 19, cc);
    canonicalCodes(ll, 286, lc);
    canonicalCodes(dl, 30, dc);

    bw.put(final ? 1 : 0, 1);
    bw.put(2, 2);  // dynamic Huffman codes
    bw.put(uint32_t(hlit - 257), 5);
    bw.put(uint32_t(hdist - 1), 5);
    bw.put(uint32_t(hclen - 4), 4);
    for (int k = 0; k < hclen; ++k) bw.put(cl[kCodeLengthOrder[k]], 3);
    for (auto& [s, e] : rle) {
        bw.put(cc[s], cl[s]);
        if (s == 16) bw.put(e, 2);
        else if (s == 17) bw.put(e, 3);
        else if (s == 18) bw.put(e, 7);
    }
    for (uint32_t t : tokens) {
        if (t & kMatchFlag) {
            const LengthCode& l = lt.byLength[(t >> 1) & 0x1ff];
            bw.put(lc[l.symbol], ll[l.symbol]);
            if (l.extraBits) bw.put(l.extra, l.extraBits);
            const DistCode& d = dist[t & 1];
            bw.put(dc[d.symbol], dl[d.symbol]);
            if (d.extraBits) bw.put(d.extra, d.extraBits);
        } else {
            bw.put(lc[t], ll[t]);
        }
    }
    bw.put(lc[256], ll[256]);
}

size_t matchLength(const uint8_t* a, const uint8_t* b, size_t max) {
    size_t n = 0;
    while (n + 8 <= max) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        // On a little-endian machine the lowest differing bit lies in the first differing byte:
        // bit 17 gives 17 >> 3 = 2 more equal bytes.
        if (x != y) return n + size_t(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

inline uint32_t pixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// Distance from 0 modulo 256, so 255 counts as 1, just as -1 does.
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

}  // namespace

// The row's filter: none when nearly every pixel repeats its left or upper neighbour (the
// matches then carry the row); otherwise the one of none, sub, up and average with the smallest
// residuals. Paeth is left out: it saves a few per cent here but its decoding is the slowest.
uint8_t chooseFilter(const uint8_t* cur, const uint8_t* prev, size_t w) {
    size_t repeats = 0;
    for (size_t x = 1; x < w; ++x) {
        uint32_t p = pixel(cur + 4 * x);
        repeats += p == pixel(cur + 4 * x - 4) || p == pixel(prev + 4 * x);
    }
    // Pixel 0 is never counted as a repeat, so at width 100 it takes 90 of the other 99, and rows
    // under 10 pixels cannot qualify.
    if (repeats * kRepeatDen >= w * kRepeatNum) return 0;
    // `prev` is a row of zeros for the first row.
    uint32_t sum[4] = {};
    auto add = [&](int x, int a, int b) {
        sum[0] += residual(x);
        sum[1] += residual(x - a);
        sum[2] += residual(x - b);
        sum[3] += residual(x - ((a + b) >> 1));
    };
    for (size_t i = 0; i < 4; ++i) add(cur[i], 0, prev[i]);
    for (size_t i = 4; i < 4 * w; ++i) add(cur[i], cur[i - 4], prev[i]);
    // On a tie the lowest filter number wins.
    return uint8_t(std::min_element(sum, sum + 4) - sum);
}

// Fills w * 4 + 1 bytes of dst: the filter number, then differences modulo 256. Predictions read
// the unfiltered rows, so dst must not overlap them. f is expected to be 0 to 3.
void filterRow(uint8_t f, const uint8_t* cur, const uint8_t* prev, size_t w, uint8_t* dst) {
    const size_t rowBytes = w * 4;
    dst[0] = f;
    if (f == 0) {
        std::memcpy(dst + 1, cur, rowBytes);
        return;
    }
    for (size_t i = 0; i < 4; ++i) dst[1 + i] = uint8_t(cur[i] - predict(f, cur, prev, i));
    uint8_t* d = dst + 1;
    switch (f) {
        case 1: for (size_t i = 4; i < rowBytes; ++i) d[i] = uint8_t(cur[i] - cur[i - 4]); break;
        case 2: for (size_t i = 4; i < rowBytes; ++i) d[i] = uint8_t(cur[i] - prev[i]); break;
        default: for (size_t i = 4; i < rowBytes; ++i) d[i] = uint8_t(cur[i] - ((cur[i - 4] + prev[i]) >> 1)); break;
    }
}

struct RunDeflateStream::State {
    State(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride)
        : rgba(rgba), stride(stride), height(size_t(height)), w(size_t(width)), rowBytes(w * 4), line(rowBytes + 1),
          s(line * size_t(height)), useUp(line <= kWindow), dist{distCode(4), distCode(useUp ? line : 4)},
          bw(out), zeroRow(rowBytes, 0) {
        out.reserve(s.size() / 16 + 64);
        out.push_back(0x78);  // zlib: deflate, 32 KB window
        out.push_back(0x01);  // fastest compression, no dictionary
        tokens.reserve(kBlockTokens + line);
    }
    const uint8_t* rgba;
    std::ptrdiff_t stride;
    size_t height, w, rowBytes, line;
    std::vector<uint8_t> s;  // the scanlines as the decoder will see them
    bool useUp;
    DistCode dist[2];
    std::vector<uint8_t> out;
    BitWriter bw;
    std::vector<uint8_t> zeroRow;  // what the first row's filters see above it
    std::vector<uint32_t> tokens;
    size_t y = 0;
};

RunDeflateStream::RunDeflateStream(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride)
    : s_(width > 0 && height > 0 ? std::make_unique<State>(rgba, width, height, stride) : nullptr) {}

RunDeflateStream::~RunDeflateStream() = default;

bool RunDeflateStream::done() const { return !s_ || s_->y >= s_->height; }

bool RunDeflateStream::rows(int count) {
    if (done()) return true;
    State& st = *s_;
    const size_t w = st.w, line = st.line;
    const bool useUp = st.useUp;
    std::vector<uint8_t>& s = st.s;
    std::vector<uint32_t>& tokens = st.tokens;
    const size_t last = std::min(st.height, st.y + size_t(std::max(count, 0)));
    for (size_t y = st.y; y < last; ++y) {
        const uint8_t* cur = st.rgba + std::ptrdiff_t(y) * st.stride;
        const uint8_t* prev = y ? st.rgba + std::ptrdiff_t(y - 1) * st.stride : st.zeroRow.data();
        uint8_t* dst = s.data() + y * line;
        filterRow(chooseFilter(cur, prev, w), cur, prev, w, dst);
        // Greedy matches against the byte 4 back and the byte one scanline back.
        size_t p = y * line;
        const size_t end = p + line;
        while (p < end) {
            const size_t lim = std::min(kMaxMatch, end - p);
            size_t left = p >= 4 ? matchLength(&s[p], &s[p - 4], lim) : 0;
            size_t upper = useUp && p >= line && left < lim ? matchLength(&s[p], &s[p - line], lim) : 0;
            if (left >= 3 || upper >= 3) {
                const bool fromUp = upper > left;
                const size_t len = fromUp ? upper : left;
                tokens.push_back(kMatchFlag | uint32_t(len << 1) | (fromUp ? 1u : 0u));
                p += len;
            } else {
                tokens.push_back(s[p]);
                ++p;
            }
        }
        if (tokens.size() >= kBlockTokens) {
            writeBlock(st.bw, tokens, false, st.dist);
            tokens.clear();
        }
    }
    st.y = last;
    return done();
}

std::vector<uint8_t> RunDeflateStream::finish() {
    if (!s_) return {};
    rows(int(s_->height));
    State& st = *s_;
    writeBlock(st.bw, st.tokens, true, st.dist);
    st.bw.flush();
#ifdef CB_OWN_INFLATE
    const uint32_t adler = zlib::adler32(1, st.s.data(), st.s.size());
#else
    const uint32_t adler = libdeflate_adler32(1, st.s.data(), st.s.size());
#endif
    for (int k = 24; k >= 0; k -= 8) st.out.push_back(uint8_t(adler >> k));
    std::vector<uint8_t> out = std::move(st.out);
    s_.reset();
    return out;
}

std::vector<uint8_t> runDeflateRgba(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride) {
    RunDeflateStream stream(rgba, width, height, stride);
    return stream.finish();
}

}  // namespace cb::png
