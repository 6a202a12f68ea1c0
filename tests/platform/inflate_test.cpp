// Our own inflater (the browser build's) checked against libdeflate and zlib: the same output, or
// a refusal, on the app's own pictures, on every kind of block both compressors write, on damaged
// streams and on hand-made edge cases of the format.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "codecs/Inflate.h"
#include "codecs/Png.h"

using namespace cb;
using Bytes = std::vector<uint8_t>;

namespace {

struct Result {
    bool ok = false;
    Bytes out;
};

Result ours(const Bytes& z, size_t capacity) {
    Result r;
    r.out.resize(capacity);
    size_t n = 0;
    r.ok = zlib::inflate(z.data(), z.size(), r.out.data(), capacity, n) == zlib::InflateStatus::Ok;
    r.out.resize(r.ok ? n : 0);
    return r;
}

Result theirs(const Bytes& z, size_t capacity) {
    Result r;
    r.out.resize(capacity);
    size_t n = 0;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    r.ok = libdeflate_zlib_decompress(d, z.data(), z.size(), r.out.data(), capacity, &n) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    r.out.resize(r.ok ? n : 0);
    return r;
}

// zlib's own inflater, the format's reference, for streams the two others disagree on.
Result reference(const Bytes& z, size_t capacity) {
    Result r;
    r.out.resize(capacity);
    z_stream s{};
    inflateInit(&s);
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = uInt(z.size());
    s.next_out = r.out.data();
    s.avail_out = uInt(capacity);
    r.ok = ::inflate(&s, Z_FINISH) == Z_STREAM_END;
    r.out.resize(r.ok ? s.total_out : 0);
    inflateEnd(&s);
    return r;
}

// Ours never accepts what libdeflate refuses and never decodes differently. libdeflate is laxer
// than the format in a few corners (it decodes some invalid codes); there ours must agree with
// zlib, which refuses them.
void expectAgree(const Bytes& z, size_t capacity, const std::string& what) {
    const Result a = ours(z, capacity), b = theirs(z, capacity);
    if (a.ok == b.ok) {
        EXPECT_EQ(a.out, b.out) << what;
        return;
    }
    EXPECT_FALSE(a.ok) << what << ": ours accepts a stream libdeflate refuses";
    const Result c = reference(z, capacity);
    EXPECT_FALSE(c.ok) << what << ": ours refuses a stream zlib and libdeflate accept";
}

Bytes compressLibdeflate(const Bytes& raw, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    Bytes z(libdeflate_zlib_compress_bound(c, raw.size()));
    z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);
    return z;
}

Bytes compressZlib(const Bytes& raw, int level, int strategy) {
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, 15, 8, strategy);
    Bytes z(deflateBound(&s, uLong(raw.size())) + 16);
    s.next_in = const_cast<Bytef*>(raw.data());
    s.avail_in = uInt(raw.size());
    s.next_out = z.data();
    s.avail_out = uInt(z.size());
    deflate(&s, Z_FINISH);
    z.resize(s.total_out);
    deflateEnd(&s);
    return z;
}

// Inputs of different character: empty, one byte, random, text-like, long runs, RGBA pictures.
std::vector<std::pair<std::string, Bytes>> sampleInputs() {
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, Bytes>> v;
    v.push_back({"empty", {}});
    v.push_back({"one byte", {42}});
    Bytes random(100000);
    for (auto& b : random) b = uint8_t(rng());
    v.push_back({"random", random});
    Bytes text;
    const char* words[] = {"crayon ", "marker ", "bucket ", "pattern ", "sketch ", "paper\n"};
    while (text.size() < 200000) {
        const char* w = words[rng() % 6];
        text.insert(text.end(), w, w + std::strlen(w));
    }
    v.push_back({"text", text});
    Bytes runs;
    while (runs.size() < 300000) runs.insert(runs.end(), 1 + rng() % 2000, uint8_t(rng() % 3));
    v.push_back({"runs", runs});
    // PNG scanlines of a flat colouring: filter byte, then RGBA pixels in a few colours.
    Bytes picture;
    for (int y = 0; y < 200; ++y) {
        picture.push_back(uint8_t(y % 5));
        for (int x = 0; x < 640; ++x) {
            const uint8_t c = uint8_t(((x / 37) ^ (y / 23)) * 40);
            const uint8_t px[4] = {c, uint8_t(255 - c), uint8_t(c / 2), 255};
            picture.insert(picture.end(), px, px + 4);
        }
    }
    v.push_back({"picture", picture});
    // Short distances of every size below a word, repeated, and distances across the window.
    Bytes periods;
    for (int d = 1; d <= 9; ++d)
        for (int i = 0; i < 3000; ++i) periods.push_back(uint8_t((i % d) * 29 + d));
    periods.insert(periods.end(), random.begin(), random.begin() + 40000);
    periods.insert(periods.end(), random.begin(), random.begin() + 40000);
    v.push_back({"periods", periods});
    return v;
}

// The zlib streams inside a PNG file: its IDAT chunks joined, and the size they inflate to.
bool pngImageData(const Bytes& file, Bytes& z, size_t& rawSize) {
    int w = 0, h = 0;
    if (!png::readSize(file, w, h)) return false;
    const int depth = file[24], colorType = file[25];
    const int channels = colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4;
    rawSize = (size_t(w) * size_t(channels * depth) + 7) / 8 * 1 + 1;
    rawSize *= size_t(h);
    z.clear();
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t len =
            uint32_t(file[pos]) << 24 | uint32_t(file[pos + 1]) << 16 | uint32_t(file[pos + 2]) << 8 | file[pos + 3];
        if (len > file.size() - pos - 12) return false;
        if (std::memcmp(&file[pos + 4], "IDAT", 4) == 0)
            z.insert(z.end(), file.begin() + std::ptrdiff_t(pos + 8), file.begin() + std::ptrdiff_t(pos + 8 + len));
        pos += 12 + len;
    }
    return !z.empty();
}

Bytes readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Writes a deflate stream bit by bit, first bit lowest; Huffman codes go in first bit highest.
struct BitWriter {
    Bytes out;
    unsigned used = 0;
    void put(uint32_t value, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            if (used == 0) out.push_back(0);
            out.back() |= uint8_t(((value >> i) & 1) << used);
            used = (used + 1) & 7;
        }
    }
    void code(uint32_t c, unsigned len) {
        for (unsigned i = len; i-- > 0;) put((c >> i) & 1, 1);
    }
    // The fixed code's literal/length symbol.
    void fixedSymbol(unsigned s) {
        if (s < 144)
            code(0x30 + s, 8);
        else if (s < 256)
            code(0x190 + s - 144, 9);
        else if (s < 280)
            code(s - 256, 7);
        else
            code(0xc0 + s - 280, 8);
    }
};

// Wraps raw deflate data in a zlib header and trailer for `expected` (its decoded bytes).
Bytes wrap(const Bytes& deflate, const Bytes& expected) {
    Bytes z = {0x78, 0x9c};
    z.insert(z.end(), deflate.begin(), deflate.end());
    const uint32_t a = zlib::adler32(1, expected.data(), expected.size());
    for (int s = 24; s >= 0; s -= 8) z.push_back(uint8_t(a >> s));
    return z;
}

// A dynamic block header with the given literal/length and distance code lengths. The precode
// gives the lengths 0..15 four bits each (a complete code in which length l has the code l) and
// leaves the repeat symbols 16..18 out.
void dynamicHeader(BitWriter& w, const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist) {
    w.put(unsigned(lit.size()) - 257, 5);
    w.put(unsigned(dist.size()) - 1, 5);
    w.put(19 - 4, 4);  // all 19 precode lengths
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 19; ++i) w.put(order[i] < 16 ? 4 : 0, 3);
    for (uint8_t l : lit) w.code(l, 4);  // precode symbol l has the 4-bit code l
    for (uint8_t l : dist) w.code(l, 4);
}

}  // namespace

TEST(Inflate, ChecksumsMatchLibdeflateAtEveryLengthAndAlignment) {
    std::mt19937 rng(3);
    Bytes data(20000);
    for (auto& b : data) b = uint8_t(rng());
    for (size_t start : {0u, 1u, 3u, 7u})
        for (size_t n : {0u, 1u, 7u, 8u, 9u, 63u, 5551u, 5552u, 5553u, 11104u, 19990u}) {
            EXPECT_EQ(zlib::crc32(0, data.data() + start, n), libdeflate_crc32(0, data.data() + start, n)) << n;
            EXPECT_EQ(zlib::adler32(1, data.data() + start, n), libdeflate_adler32(1, data.data() + start, n)) << n;
        }
    // Running sums continue across calls; all-0xff bytes push Adler-32's sums hardest.
    Bytes ff(100000, 0xff);
    EXPECT_EQ(zlib::adler32(zlib::adler32(1, ff.data(), 33333), ff.data() + 33333, 66667),
              libdeflate_adler32(1, ff.data(), ff.size()));
    EXPECT_EQ(zlib::crc32(zlib::crc32(0, data.data(), 100), data.data() + 100, 900),
              libdeflate_crc32(0, data.data(), 1000));
}

TEST(Inflate, DecodesWhatLibdeflateAndZlibWriteAtEveryLevelAndStrategy) {
    for (const auto& [name, raw] : sampleInputs()) {
        std::vector<std::pair<std::string, Bytes>> streams;
        for (int level : {0, 1, 6, 9, 12})
            streams.push_back({"libdeflate " + std::to_string(level), compressLibdeflate(raw, level)});
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED})
            streams.push_back({"zlib strategy " + std::to_string(strategy), compressZlib(raw, 6, strategy)});
        streams.push_back({"zlib stored", compressZlib(raw, 0, Z_DEFAULT_STRATEGY)});
        for (const auto& [how, z] : streams) {
            const Result r = ours(z, raw.size());
            ASSERT_TRUE(r.ok) << name << ", " << how;
            EXPECT_EQ(r.out, raw) << name << ", " << how;
            // One byte of room short is refused, and so is the stream cut anywhere.
            if (!raw.empty()) {
                EXPECT_FALSE(ours(z, raw.size() - 1).ok) << name << ", " << how;
            }
            for (size_t cut : {size_t(0), size_t(1), z.size() / 2, z.size() - 5, z.size() - 1}) {
                EXPECT_FALSE(ours(Bytes(z.begin(), z.begin() + std::ptrdiff_t(cut)), raw.size()).ok)
                    << name << ", " << how << ", cut at " << cut;
            }
        }
    }
}

TEST(Inflate, AgreesWithLibdeflateOnEveryPictureOfTheApp) {
    size_t pictures = 0;
    for (const auto& dir :
         {std::filesystem::path(CB_TEST_ASSET_DIR), std::filesystem::path(CB_TEST_SOURCE_DIR) / "docs"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            if (e.path().extension() != ".png") continue;
            Bytes z;
            size_t rawSize = 0;
            ASSERT_TRUE(pngImageData(readFile(e.path()), z, rawSize)) << e.path();
            const Result a = ours(z, rawSize), b = theirs(z, rawSize);
            ASSERT_TRUE(a.ok) << e.path();
            ASSERT_TRUE(b.ok) << e.path();
            EXPECT_EQ(a.out.size(), rawSize) << e.path();
            EXPECT_TRUE(a.out == b.out) << e.path();
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 100u);
}

TEST(Inflate, DamagedStreamsAreRefusedOrDecodedAsLibdeflateDoes) {
    std::mt19937 rng(11);
    for (const auto& [name, raw] : sampleInputs()) {
        if (raw.size() < 1000) continue;
        for (const Bytes& z : {compressLibdeflate(raw, 6), compressZlib(raw, 9, Z_FIXED), compressZlib(raw, 0, 0)}) {
            for (int trial = 0; trial < 150; ++trial) {
                Bytes bad = z;
                const int flips = 1 + int(rng() % 3);
                for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] ^= uint8_t(1u << (rng() % 8));
                if (trial % 3 == 0) bad.resize(rng() % bad.size());
                expectAgree(bad, raw.size() + (trial % 2 ? 0 : 1000), name);
                // With the checksum put right, damage inside the data reaches the decoder's checks.
                Result r = theirs(bad, raw.size() + 1000);
                if (!r.ok && bad.size() > 6) {
                    Bytes fixed = bad;
                    fixed.resize(fixed.size() - 4);
                    expectAgree(fixed, raw.size() + 1000, name + " without trailer");
                }
            }
        }
    }
}

TEST(Inflate, EdgesOfTheFormat) {
    struct Case {
        std::string name;
        Bytes z;
        size_t capacity;
        bool ok;
        Bytes expected;
    };
    std::vector<Case> cases;
    const Bytes abc = {'a', 'b', 'c'};
    {  // a final empty stored block
        BitWriter w;
        w.put(1, 1);
        w.put(0, 2);
        w.used = 0;
        w.out.insert(w.out.end(), {0, 0, 0xff, 0xff});
        cases.push_back({"empty stored block", wrap(w.out, {}), 10, true, {}});
        Bytes bad = w.out;
        bad[3] = 0xfe;
        cases.push_back({"stored length without its complement", wrap(bad, {}), 10, false, {}});
    }
    {  // stored block claims more bytes than there are
        Bytes d = {1, 5, 0, 0xfa, 0xff, 'a', 'b'};
        cases.push_back({"stored block past the end", wrap(d, {'a', 'b'}), 10, false, {}});
    }
    auto fixed = [&](const std::vector<std::pair<unsigned, unsigned>>& symbols, bool end = true) {
        // pairs: (symbol, 0) literal or end; (length symbol, distance code with no extra bits)
        BitWriter w;
        w.put(1, 1);
        w.put(1, 2);
        for (auto [s, d] : symbols) {
            w.fixedSymbol(s);
            if (s > 256) w.code(d, 5);
        }
        if (end) w.fixedSymbol(256);
        return w.out;
    };
    const Bytes aaaa = {'a', 'a', 'a', 'a'};
    cases.push_back({"fixed literals", wrap(fixed({{'a', 0}, {'b', 0}, {'c', 0}}), abc), 3, true, abc});
    cases.push_back({"one byte of room short", wrap(fixed({{'a', 0}, {'b', 0}, {'c', 0}}), abc), 2, false, {}});
    cases.push_back({"a run of distance one", wrap(fixed({{'a', 0}, {257, 0}}), aaaa), 4, true, aaaa});
    cases.push_back({"a distance before the start", wrap(fixed({{'a', 0}, {257, 1}}), aaaa), 4, false, {}});
    cases.push_back({"a match with no output yet", wrap(fixed({{257, 0}}), {}), 4, false, {}});
    cases.push_back({"length symbol 286", wrap(fixed({{'a', 0}, {286, 0}}), aaaa), 300, false, {}});
    cases.push_back({"distance symbol 30", wrap(fixed({{'a', 0}, {257, 30}}), aaaa), 300, false, {}});
    cases.push_back({"no end of block", wrap(fixed({{'a', 0}}, false), {'a'}), 10, false, {}});
    cases.push_back({"a match one byte too long for the room", wrap(fixed({{'a', 0}, {257, 0}}), aaaa), 3, false, {}});
    {
        Bytes z = wrap(fixed({{'a', 0}, {'b', 0}, {'c', 0}}), abc);
        z.insert(z.end(), {1, 2, 3});
        cases.push_back({"bytes after the trailer are ignored", z, 3, true, abc});
        Bytes badSum = wrap(fixed({{'a', 0}, {'b', 0}, {'c', 0}}), abc);
        badSum.back() ^= 1;
        cases.push_back({"checksum mismatch", badSum, 3, false, {}});
        Bytes dict = wrap(fixed({{'a', 0}}), {'a'});
        dict[1] = 0xbc;  // preset dictionary bit, check bits still right (0x78bc % 31 == 0)
        cases.push_back({"preset dictionary", dict, 3, false, {}});
        Bytes method = wrap(fixed({{'a', 0}}), {'a'});
        method[0] = 0x77;
        cases.push_back({"not deflate", method, 3, false, {}});
        Bytes check = wrap(fixed({{'a', 0}}), {'a'});
        check[1] ^= 1;
        cases.push_back({"header check bits", check, 3, false, {}});
        Bytes reserved = {0x78, 0x9c, 0x07, 0, 0, 0, 1};
        cases.push_back({"block type 3", reserved, 3, false, {}});
    }
    // Dynamic blocks with hand-chosen code lengths.
    auto dynamic = [&](std::vector<uint8_t> lit, std::vector<uint8_t> dist, const std::vector<unsigned>& codes) {
        BitWriter w;
        w.put(1, 1);
        w.put(2, 2);
        dynamicHeader(w, lit, dist);
        for (unsigned c : codes) w.put(c, 1);  // raw bits of the symbols' codes
        return w.out;
    };
    {
        // Two symbols of one bit: 'a' (code 0) and end of block (code 1); no distance codes.
        std::vector<uint8_t> lit(257, 0), dist(1, 0);
        lit['a'] = 1;
        lit[256] = 1;
        const Bytes a3 = {'a', 'a', 'a'};
        cases.push_back({"dynamic, empty distance code", wrap(dynamic(lit, dist, {0, 0, 0, 1}), a3), 3, true, a3});
        std::vector<uint8_t> single(257, 0);
        single[256] = 1;
        cases.push_back({"dynamic, only an end of block", wrap(dynamic(single, dist, {0}), {}), 3, true, {}});
        std::vector<uint8_t> noEnd(257, 0);
        noEnd['a'] = 1;
        noEnd['b'] = 1;
        cases.push_back({"dynamic, no end-of-block code", wrap(dynamic(noEnd, dist, {0}), {'a'}), 3, false, {}});
        std::vector<uint8_t> over(257, 0);
        over['a'] = 1;
        over['b'] = 1;
        over[256] = 1;
        cases.push_back({"dynamic, over-subscribed code", wrap(dynamic(over, dist, {0, 1}), {}), 3, false, {}});
        std::vector<uint8_t> incomplete(257, 0);
        incomplete['a'] = 2;
        incomplete[256] = 2;
        cases.push_back({"dynamic, incomplete code", wrap(dynamic(incomplete, dist, {0, 0, 1, 0}), {}), 3, false, {}});
        // 287 literal/length codes: more than the format defines.
        std::vector<uint8_t> many(287, 0);
        many['a'] = 1;
        many[256] = 1;
        cases.push_back({"dynamic, 287 length codes", wrap(dynamic(many, dist, {0, 1}), {'a'}), 3, false, {}});
        std::vector<uint8_t> manyDist(31, 0);
        cases.push_back({"dynamic, 31 distance codes", wrap(dynamic(lit, manyDist, {0, 1}), {'a'}), 3, false, {}});
    }
    {
        // Codes 15 bits long (subtables): 'a'..'o' get lengths 1..15 and the end of block 15 too.
        std::vector<uint8_t> lit(257, 0), dist(1, 0);
        for (int i = 0; i < 15; ++i) lit['a' + i] = uint8_t(i + 1);
        lit[256] = 15;
        // Canonical codes: length k (k < 15) is k-1 ones then a zero; the two 15-bit codes are
        // fourteen ones then 0 ('o') or 1 (end of block).
        BitWriter w;
        w.put(1, 1);
        w.put(2, 2);
        dynamicHeader(w, lit, dist);
        Bytes expected;
        for (int k = 15; k >= 1; --k) {
            if (k < 15) {
                w.code((1u << k) - 2, unsigned(k));
            } else {
                w.code((1u << 15) - 2, 15);
            }
            expected.push_back(uint8_t('a' + k - 1));
        }
        w.code((1u << 15) - 1, 15);
        cases.push_back({"dynamic, codes of every length up to 15", wrap(w.out, expected), 15, true, expected});
    }

    for (const auto& c : cases) {
        const Result r = ours(c.z, c.capacity);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(reference(c.z, c.capacity).ok) << c.name << ": zlib accepts it";
            continue;
        }
        EXPECT_EQ(r.out, c.expected) << c.name;
        EXPECT_EQ(reference(c.z, c.capacity).out, c.expected) << c.name << ": zlib disagrees";
        // Every prefix of an accepted stream short of its trailer is refused.
        for (size_t cut = 0; cut + 4 < c.z.size(); ++cut)
            EXPECT_FALSE(ours(Bytes(c.z.begin(), c.z.begin() + std::ptrdiff_t(cut)), c.capacity).ok)
                << c.name << " cut " << cut;
    }
}
