#include "codecs/Inflate.h"

#include "codecs/DeflateTables.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cb::zlib {
namespace {

using deflate::kCodeLengthOrder;
using deflate::kDistBase;
using deflate::kDistExtra;
using deflate::kLengthBase;
using deflate::kLengthExtra;

// A decode table entry, looked up with the next `root` bits of the stream (codes are packed
// first bit lowest, so a table index is the code's bits reversed):
//   bits 0..3   bits this entry consumes
//   bits 4..6   what it decodes to (Kind)
//   bits 8..12  extra bits that follow (a length or distance), or a subtable's index width
//   bits 16..31 the literal byte, the base length or distance, the precode symbol, or the
//               subtable's offset in the same array
enum Kind : uint32_t { kLiteral = 0, kBase = 1, kEnd = 2, kSub = 3, kInvalid = 4 };

constexpr uint32_t makeEntry(uint32_t kind, uint32_t bits, uint32_t extra, uint32_t value) {
    return (value << 16) | (extra << 8) | (kind << 4) | bits;
}
inline uint32_t entryBits(uint32_t e) { return e & 15; }
inline uint32_t entryKind(uint32_t e) { return (e >> 4) & 7; }
inline uint32_t entryExtra(uint32_t e) { return (e >> 8) & 31; }
inline uint32_t entryValue(uint32_t e) { return e >> 16; }

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLitRoot = 11;
constexpr unsigned kDistRoot = 8;
constexpr unsigned kPreRoot = 7;
constexpr unsigned kNumLitSyms = 288;  // 286 and 287 take code space but never decode
constexpr unsigned kNumDistSyms = 32;  // 30 and 31 likewise
constexpr unsigned kNumPreSyms = 19;

// Every subtable holds at least one code longer than the root and at most
// 2^(kMaxCodeBits - root) entries, so these bound the tables of any code.
constexpr size_t kLitTableSize = (size_t(1) << kLitRoot) + kNumLitSyms * (size_t(1) << (kMaxCodeBits - kLitRoot));
constexpr size_t kDistTableSize = (size_t(1) << kDistRoot) + kNumDistSyms * (size_t(1) << (kMaxCodeBits - kDistRoot));
constexpr size_t kPreTableSize = size_t(1) << kPreRoot;  // precode lengths are at most 7 bits

// What each symbol decodes to, without the bit count.
struct Payloads {
    uint32_t lit[kNumLitSyms];
    uint32_t dist[kNumDistSyms];
    uint32_t pre[kNumPreSyms];
    constexpr Payloads() : lit{}, dist{}, pre{} {
        for (unsigned s = 0; s < 256; ++s) lit[s] = makeEntry(kLiteral, 0, 0, s);
        lit[256] = makeEntry(kEnd, 0, 0, 0);
        for (unsigned s = 257; s < 286; ++s) lit[s] = makeEntry(kBase, 0, kLengthExtra[s - 257], kLengthBase[s - 257]);
        lit[286] = lit[287] = makeEntry(kInvalid, 0, 0, 0);
        for (unsigned s = 0; s < 30; ++s) dist[s] = makeEntry(kBase, 0, kDistExtra[s], kDistBase[s]);
        dist[30] = dist[31] = makeEntry(kInvalid, 0, 0, 0);
        for (unsigned s = 0; s < kNumPreSyms; ++s) pre[s] = makeEntry(kLiteral, 0, 0, s);
    }
};
constexpr Payloads kPayloads;

inline uint32_t reverseBits(uint32_t code, unsigned len) {
    uint32_t r = 0;
    for (unsigned i = 0; i < len; ++i, code >>= 1) r = (r << 1) | (code & 1);
    return r;
}

// Builds the decode table of the canonical code with these code lengths (0: symbol unused).
// Refuses over-subscribed codes and incomplete ones, except a single one-bit code when
// `allowSingle` (a block's literal/length or distance code may have just one symbol). A code with
// no symbols at all builds a table that refuses whatever is looked up in it.
bool buildTable(uint32_t* table, size_t tableSize, unsigned root, const uint8_t* lengths, unsigned n,
                const uint32_t* payloads, bool allowSingle) {
    unsigned count[kMaxCodeBits + 1] = {};
    for (unsigned s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    int left = 1;
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
        left = (left << 1) - int(count[len]);
        if (left < 0) return false;  // over-subscribed
    }
    unsigned maxLen = kMaxCodeBits;
    while (maxLen > 0 && count[maxLen] == 0) --maxLen;
    const size_t rootSize = size_t(1) << root;
    if (maxLen == 0 || left > 0) {
        if (maxLen != 0 && !(allowSingle && maxLen == 1)) return false;  // incomplete
        for (size_t i = 0; i < rootSize; ++i) table[i] = makeEntry(kInvalid, 1, 0, 0);
        if (maxLen == 0) return true;
    }

    uint16_t sorted[kNumLitSyms];
    unsigned offset[kMaxCodeBits + 2] = {};
    for (unsigned len = 1; len <= kMaxCodeBits; ++len) offset[len + 1] = offset[len] + count[len];
    for (unsigned s = 0; s < n; ++s)
        if (lengths[s]) sorted[offset[lengths[s]]++] = uint16_t(s);

    unsigned remaining[kMaxCodeBits + 1];
    std::memcpy(remaining, count, sizeof remaining);
    uint32_t code = 0;  // the canonical code, first bit highest
    unsigned index = 0;
    size_t next = rootSize;  // where the next subtable goes
    uint32_t subPrefix = ~0u;
    size_t subBase = 0;
    for (unsigned len = 1; len <= maxLen; ++len, code <<= 1) {
        for (unsigned k = 0; k < count[len]; ++k, ++code) {
            const uint16_t sym = sorted[index++];
            const uint32_t rev = reverseBits(code, len);
            if (len <= root) {
                const uint32_t e = payloads[sym] | len;
                for (size_t i = rev; i < rootSize; i += size_t(1) << len) table[i] = e;
            } else {
                const uint32_t prefix = rev & uint32_t(rootSize - 1);
                if (prefix != subPrefix) {
                    // A new subtable: wide enough for the longest code that shares this prefix.
                    unsigned bits = len - root;
                    int space = 1 << bits;
                    for (;;) {
                        space -= int(remaining[bits + root]);
                        if (space <= 0 || bits + root >= maxLen) break;
                        ++bits;
                        space <<= 1;
                    }
                    if (next + (size_t(1) << bits) > tableSize) return false;
                    subPrefix = prefix;
                    subBase = next;
                    next += size_t(1) << bits;
                    table[prefix] = makeEntry(kSub, root, bits, uint32_t(subBase));
                }
                const unsigned subBits = entryExtra(table[prefix]);
                const uint32_t e = payloads[sym] | (len - root);
                for (size_t i = rev >> root; i < (size_t(1) << subBits); i += size_t(1) << (len - root))
                    table[subBase + i] = e;
            }
            --remaining[len];
        }
    }
    return true;
}

struct Tables {
    uint32_t lit[kLitTableSize];
    uint32_t dist[kDistTableSize];
};

const Tables& fixedTables() {
    static const std::unique_ptr<Tables> tables = [] {
        auto t = std::make_unique<Tables>();
        uint8_t lengths[kNumLitSyms];
        for (unsigned s = 0; s < 144; ++s) lengths[s] = 8;
        for (unsigned s = 144; s < 256; ++s) lengths[s] = 9;
        for (unsigned s = 256; s < 280; ++s) lengths[s] = 7;
        for (unsigned s = 280; s < 288; ++s) lengths[s] = 8;
        buildTable(t->lit, kLitTableSize, kLitRoot, lengths, kNumLitSyms, kPayloads.lit, false);
        for (unsigned s = 0; s < kNumDistSyms; ++s) lengths[s] = 5;
        buildTable(t->dist, kDistTableSize, kDistRoot, lengths, kNumDistSyms, kPayloads.dist, false);
        return t;
    }();
    return *tables;
}

// The input bit reader. Up to 64 bits wait in `buf`, first bit lowest; bits above `count` may
// hold the start of the bytes at `p` (whole words are loaded at a time), which a later load
// writes again with the same values. Past the end of the input it feeds zero bytes and counts
// them in `overrun`; a stream that ends up using them is refused.
struct BitReader {
    const uint8_t* p;
    const uint8_t* end;
    uint64_t buf = 0;
    unsigned count = 0;
    size_t overrun = 0;

    // Afterwards at least 56 bits are buffered.
    inline void refill() {
        if (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            w = __builtin_bswap64(w);
#endif
            buf |= w << count;
            p += (63 - count) >> 3;
            count |= 56;
        } else {
            refillSlowly();
        }
    }
    void refillSlowly() {
        while (count <= 56) {
            if (p < end)
                buf |= uint64_t(*p++) << count;
            else
                ++overrun;
            count += 8;
        }
    }
    [[nodiscard]] inline uint32_t peek(unsigned n) const { return uint32_t(buf & ((uint64_t(1) << n) - 1)); }
    inline void drop(unsigned n) {
        buf >>= n;
        count -= n;
    }
    inline uint32_t take(unsigned n) {
        const uint32_t v = peek(n);
        drop(n);
        return v;
    }
    // More zero bytes fed than the buffer holds: bits past the end have been consumed.
    [[nodiscard]] bool overran() const { return overrun > 8; }
    // Input bytes consumed so far (a partly used byte counts), or more than the input when
    // bits past the end were used.
    size_t consumed(const uint8_t* start) const { return size_t(p - start) + overrun - (count >> 3); }
};

inline uint32_t lookup(const uint32_t* table, unsigned root, BitReader& in) {
    uint32_t e = table[in.peek(root)];
    if (entryKind(e) == kSub) {
        in.drop(root);
        e = table[entryValue(e) + in.peek(entryExtra(e))];
    }
    in.drop(entryBits(e));
    return e;
}

// Copies a match of `len` bytes from `dist` bytes back; the caller has checked both.
inline uint8_t* copyMatch(uint8_t* out, uint8_t* outEnd, size_t dist, size_t len) {
    const uint8_t* src = out - dist;
    uint8_t* const stop = out + len;
    if (size_t(outEnd - out) >= len + 8) {  // room to write whole words past the match
        if (dist >= 8) {
            do {
                std::memcpy(out, src, 8);
                out += 8;
                src += 8;
            } while (out < stop);
            return stop;
        }
        if (dist == 1) {
            std::memset(out, *src, len);
            return stop;
        }
        if (dist == 2 || dist == 4) {
            // The pattern fills a word exactly: write whole words of it.
            uint64_t word;
            uint8_t bytes[8];
            for (size_t i = 0; i < 8; ++i) bytes[i] = src[i % dist];
            std::memcpy(&word, bytes, 8);
            do {
                std::memcpy(out, &word, 8);
                out += 8;
            } while (out < stop);
            return stop;
        }
        // Lay the pattern down once, then copy ever longer runs of it: a distance that is a
        // multiple of the pattern's repeats the same bytes.
        size_t d = dist;
        while (out < stop) {
            const size_t n = std::min<size_t>(d, size_t(stop - out));
            std::memcpy(out, out - d, n);
            out += n;
            d += n;
        }
        return stop;
    }
    while (out < stop) *out++ = *src++;
    return stop;
}

// Decodes one Huffman-coded block's symbols up to its end-of-block code, or (`paused` set) up to
// the first symbol that would start at or past `stop`.
InflateStatus decodeBlock(BitReader& in, const uint32_t* lit, const uint32_t* dist, uint8_t* outStart, uint8_t*& outRef,
                          uint8_t* outEnd, uint8_t* stop = nullptr, bool* paused = nullptr) {
    uint8_t* out = outRef;
    for (;;) {
        if (stop && out >= stop) {
            *paused = true;
            outRef = out;
            return InflateStatus::Ok;
        }
        in.refill();  // 56 bits: enough for a length code, its extra bits, a distance and its own
        if (in.overran()) return InflateStatus::BadData;
        uint32_t e = lookup(lit, kLitRoot, in);
        const uint32_t kind = entryKind(e);
        if (kind == kLiteral) {
            if (out == outEnd) return InflateStatus::NoSpace;
            *out++ = uint8_t(entryValue(e));
            continue;
        }
        if (kind != kBase) {
            if (kind == kEnd) break;
            return InflateStatus::BadData;
        }
        const size_t len = entryValue(e) + in.take(entryExtra(e));
        e = lookup(dist, kDistRoot, in);
        if (entryKind(e) != kBase) return InflateStatus::BadData;
        const size_t d = entryValue(e) + in.take(entryExtra(e));
        if (d > size_t(out - outStart)) return InflateStatus::BadData;
        if (len > size_t(outEnd - out)) return InflateStatus::NoSpace;
        out = copyMatch(out, outEnd, d, len);
    }
    outRef = out;
    return InflateStatus::Ok;
}

InflateStatus readDynamicTables(BitReader& in, Tables& t) {
    in.refill();
    const unsigned numLit = in.take(5) + 257;
    const unsigned numDist = in.take(5) + 1;
    const unsigned numPre = in.take(4) + 4;
    if (numLit > 286 || numDist > 30) return InflateStatus::BadData;
    uint8_t preLengths[kNumPreSyms] = {};
    for (unsigned i = 0; i < numPre; ++i) {
        in.refill();
        preLengths[kCodeLengthOrder[i]] = uint8_t(in.take(3));
    }
    uint32_t pre[kPreTableSize];
    if (!buildTable(pre, kPreTableSize, kPreRoot, preLengths, kNumPreSyms, kPayloads.pre, false))
        return InflateStatus::BadData;

    uint8_t lengths[286 + 30] = {};
    const unsigned total = numLit + numDist;
    for (unsigned i = 0; i < total;) {
        in.refill();
        if (in.overran()) return InflateStatus::BadData;
        const uint32_t e = lookup(pre, kPreRoot, in);
        if (entryKind(e) != kLiteral) return InflateStatus::BadData;
        const uint32_t sym = entryValue(e);
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (sym == 16) {
            if (i == 0) return InflateStatus::BadData;  // nothing to repeat
            value = lengths[i - 1];
            repeat = 3 + in.take(2);
        } else if (sym == 17) {
            repeat = 3 + in.take(3);
        } else {
            repeat = 11 + in.take(7);
        }
        if (repeat > total - i) return InflateStatus::BadData;
        std::memset(lengths + i, value, repeat);
        i += repeat;
    }
    if (in.overran()) return InflateStatus::BadData;
    if (lengths[256] == 0) return InflateStatus::BadData;  // a block must be able to end
    if (!buildTable(t.lit, kLitTableSize, kLitRoot, lengths, numLit, kPayloads.lit, true) ||
        !buildTable(t.dist, kDistTableSize, kDistRoot, lengths + numLit, numDist, kPayloads.dist, true))
        return InflateStatus::BadData;
    return InflateStatus::Ok;
}

}  // namespace

struct Inflater::State {
    BitReader in;
    const uint8_t* start;
    uint8_t* outStart;
    uint8_t* out;
    uint8_t* outEnd;
    const uint32_t* lit = nullptr;  // the open block's tables (null between blocks)
    const uint32_t* dist = nullptr;
    std::unique_ptr<Tables> dynamic;
    bool last = false;
};

Inflater::Inflater(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity) : in_(in), inSize_(inSize) {
    if (inSize < 6 || (in[0] & 15) != 8 || (in[0] >> 4) > 7 || ((unsigned(in[0]) << 8) | in[1]) % 31 != 0 ||
        (in[1] & 0x20)) {
        status_ = InflateStatus::BadData;  // not deflate, window over 32 KB, bad check bits, preset dictionary
        done_ = true;
        return;
    }
    state_ = std::make_unique<State>(State{BitReader{in + 2, in + inSize}, in + 2, out, out, out + capacity});
}

Inflater::~Inflater() = default;

bool Inflater::step(size_t bytes) {
    if (done_) return true;
    State& st = *state_;
    BitReader& in = st.in;
    uint8_t* const stop = size_t(st.outEnd - st.out) > bytes ? st.out + bytes : nullptr;
    auto end = [&](InflateStatus s) {
        status_ = s;
        done_ = true;
        return true;
    };
    for (;;) {
        if (st.lit) {
            bool paused = false;
            const InflateStatus s = decodeBlock(in, st.lit, st.dist, st.outStart, st.out, st.outEnd, stop, &paused);
            if (s != InflateStatus::Ok) return end(s);
            written_ = size_t(st.out - st.outStart);
            if (paused) return false;
            st.lit = st.dist = nullptr;
            continue;
        }
        if (st.last) break;
        if (stop && st.out >= stop) return false;
        in.refill();
        if (in.overran()) return end(InflateStatus::BadData);
        st.last = in.take(1) != 0;
        const uint32_t type = in.take(2);
        if (type == 0) {
            in.drop(in.count & 7);
            const uint32_t len = in.take(16);
            const uint32_t nlen = in.take(16);
            if (len != (~nlen & 0xffff)) return end(InflateStatus::BadData);
            const size_t pos = in.consumed(st.start);
            const size_t avail = inSize_ - 2;
            if (pos > avail || len > avail - pos) return end(InflateStatus::BadData);
            if (len > size_t(st.outEnd - st.out)) return end(InflateStatus::NoSpace);
            if (len) std::memcpy(st.out, st.start + pos, len);
            st.out += len;
            written_ = size_t(st.out - st.outStart);
            in.p = st.start + pos + len;
            in.buf = 0;
            in.count = 0;
            in.overrun = 0;
        } else if (type == 1) {
            const Tables& f = fixedTables();
            st.lit = f.lit;
            st.dist = f.dist;
        } else if (type == 2) {
            if (!st.dynamic) st.dynamic = std::unique_ptr<Tables>(new Tables);
            const InflateStatus s = readDynamicTables(in, *st.dynamic);
            if (s != InflateStatus::Ok) return end(s);
            st.lit = st.dynamic->lit;
            st.dist = st.dynamic->dist;
        } else {
            return end(InflateStatus::BadData);
        }
    }
    // The trailer: the Adler-32 of everything written.
    const size_t used = in.consumed(st.start);
    if (used > inSize_ - 2) return end(InflateStatus::BadData);
    const size_t trailer = 2 + used;
    if (inSize_ - trailer < 4) return end(InflateStatus::BadData);
    const uint8_t* t = in_ + trailer;
    const uint32_t expected = (uint32_t(t[0]) << 24) | (uint32_t(t[1]) << 16) | (uint32_t(t[2]) << 8) | t[3];
    written_ = size_t(st.out - st.outStart);
    if (adler32(1, st.outStart, written_) != expected) return end(InflateStatus::BadData);
    return end(InflateStatus::Ok);
}

InflateStatus inflateRaw(const uint8_t* inData, size_t inSize, uint8_t* outStart, size_t capacity, size_t& written,
                         size_t* consumed) {
    written = 0;
    BitReader in{inData, inData + inSize};
    uint8_t* out = outStart;
    uint8_t* const outEnd = outStart + capacity;
    std::unique_ptr<Tables> dynamic;
    bool last = false;
    while (!last) {
        in.refill();
        if (in.overran()) return InflateStatus::BadData;
        last = in.take(1) != 0;
        const uint32_t type = in.take(2);
        if (type == 0) {
            // Stored: skip to the byte boundary, read the length and its complement, then copy
            // straight from the input.
            in.drop(in.count & 7);
            const uint32_t len = in.take(16);
            const uint32_t nlen = in.take(16);
            if (len != (~nlen & 0xffff)) return InflateStatus::BadData;
            const size_t pos = in.consumed(inData);
            if (pos > inSize || len > inSize - pos) return InflateStatus::BadData;
            if (len > size_t(outEnd - out)) return InflateStatus::NoSpace;
            if (len) std::memcpy(out, inData + pos, len);
            out += len;
            in.p = inData + pos + len;
            in.buf = 0;
            in.count = 0;
            in.overrun = 0;
            continue;
        }
        InflateStatus s;
        if (type == 1) {
            const Tables& f = fixedTables();
            s = decodeBlock(in, f.lit, f.dist, outStart, out, outEnd);
        } else if (type == 2) {
            if (!dynamic) dynamic = std::unique_ptr<Tables>(new Tables);
            s = readDynamicTables(in, *dynamic);
            if (s == InflateStatus::Ok) s = decodeBlock(in, dynamic->lit, dynamic->dist, outStart, out, outEnd);
        } else {
            return InflateStatus::BadData;
        }
        if (s != InflateStatus::Ok) return s;
    }
    const size_t used = in.consumed(inData);
    if (used > inSize) return InflateStatus::BadData;  // the last block ran past the input
    if (consumed) *consumed = used;
    written = size_t(out - outStart);
    return InflateStatus::Ok;
}

InflateStatus inflate(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity, size_t& written) {
    written = 0;
    if (inSize < 6) return InflateStatus::BadData;
    const unsigned cmf = in[0], flg = in[1];
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20))
        return InflateStatus::BadData;  // not deflate, window over 32 KB, bad check bits, preset dictionary
    size_t n = 0, used = 0;
    const InflateStatus s = inflateRaw(in + 2, inSize - 2, out, capacity, n, &used);
    if (s != InflateStatus::Ok) return s;
    const size_t trailer = 2 + used;
    if (inSize - trailer < 4) return InflateStatus::BadData;
    const uint8_t* t = in + trailer;
    const uint32_t expected = (uint32_t(t[0]) << 24) | (uint32_t(t[1]) << 16) | (uint32_t(t[2]) << 8) | t[3];
    if (adler32(1, out, n) != expected) return InflateStatus::BadData;
    written = n;
    return InflateStatus::Ok;
}

uint32_t adler32(uint32_t adler, const uint8_t* data, size_t size) {
    constexpr uint32_t kMod = 65521;
    constexpr size_t kRun = 5552;  // the most bytes before the scalar sums can overflow 32 bits
    uint32_t a = adler & 0xffff, b = adler >> 16;
#if defined(__SSE2__)
    // Sixteen bytes a step. Over a run of N bytes in chunks of 16, b gains N times the a it
    // started with, 16 times the sum over the chunks of the bytes before each chunk, and each
    // byte weighted by 16 minus its place in its chunk; a gains the bytes' sum.
    constexpr size_t kSimdRun = kRun / 16 * 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= 16) {
        const size_t n = std::min(size, kSimdRun) / 16 * 16;
        __m128i sums = zero, before = zero, weighted = zero;
        for (size_t i = 0; i < n; i += 16) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            before = _mm_add_epi32(before, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(d, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(d, zero), weightsLo));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(d, zero), weightsHi));
        }
        alignas(16) uint32_t s4[4], p4[4], w4[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(s4), sums);
        _mm_store_si128(reinterpret_cast<__m128i*>(p4), before);
        _mm_store_si128(reinterpret_cast<__m128i*>(w4), weighted);
        const uint64_t chunkSum = uint64_t(s4[0]) + s4[2];  // the sums sit in the low half of each 64-bit lane
        const uint64_t beforeSum = uint64_t(p4[0]) + p4[2];
        const uint64_t weightSum = uint64_t(w4[0]) + w4[1] + w4[2] + w4[3];
        b = uint32_t((b + uint64_t(n) * a + 16 * beforeSum + weightSum) % kMod);
        a = uint32_t((a + chunkSum) % kMod);
        data += n;
        size -= n;
    }
#endif
    while (size) {
        size_t n = size < kRun ? size : kRun;
        size -= n;
        for (; n >= 8; n -= 8, data += 8) {
            a += data[0];
            b += a;
            a += data[1];
            b += a;
            a += data[2];
            b += a;
            a += data[3];
            b += a;
            a += data[4];
            b += a;
            a += data[5];
            b += a;
            a += data[6];
            b += a;
            a += data[7];
            b += a;
        }
        for (; n; --n) {
            a += *data++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

namespace {

// Eight tables for reading eight bytes per step: table k advances a byte's CRC by k more zero bytes.
struct CrcTables {
    uint32_t t[8][256];
    constexpr CrcTables() : t{} {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
    }
};
constexpr CrcTables kCrc;

}  // namespace

uint32_t crc32(uint32_t crc, const uint8_t* data, size_t size) {
    uint32_t c = ~crc;
    for (; size >= 8; size -= 8, data += 8) {
        const uint32_t lo =
            c ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
        c = kCrc.t[7][lo & 0xff] ^ kCrc.t[6][(lo >> 8) & 0xff] ^ kCrc.t[5][(lo >> 16) & 0xff] ^ kCrc.t[4][lo >> 24] ^
            kCrc.t[3][data[4]] ^ kCrc.t[2][data[5]] ^ kCrc.t[1][data[6]] ^ kCrc.t[0][data[7]];
    }
    for (; size; --size) c = kCrc.t[0][(c ^ *data++) & 0xff] ^ (c >> 8);
    return ~c;
}

}  // namespace cb::zlib
