#include "codecs/Png.h"

#include "codecs/Inflate.h"
#ifndef CB_OWN_INFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/Assert.h"
#include "base/Compat.h"
#include "codecs/RunDeflate.h"

namespace cb::png {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t readBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// The deflate primitives: libdeflate natively, our own where it is not available (the browser).
#ifdef CB_OWN_INFLATE
uint32_t chunkCrc(const uint8_t* p, size_t n) { return zlib::crc32(0, p, n); }
// True when the zlib stream inflates to exactly `size` bytes.
bool inflateExactly(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
    size_t written = 0;
    return zlib::inflate(in, inSize, out, size, written) == zlib::InflateStatus::Ok && written == size;
}
#else
uint32_t chunkCrc(const uint8_t* p, size_t n) { return libdeflate_crc32(0, p, n); }
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
bool inflateExactly(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> dec(libdeflate_alloc_decompressor());
    if (!dec) return false;
    size_t actual = 0;
    return libdeflate_zlib_decompress(dec.get(), in, inSize, out, size, &actual) == LIBDEFLATE_SUCCESS &&
           actual == size;
}
#endif

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void writeChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t len) {
    putBe32(out, uint32_t(len));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (len) out.insert(out.end(), data, data + len);
    putBe32(out, chunkCrc(out.data() + start, len + 4));
}

bool fail(std::string* error, const char* msg) {
    if (error) *error = msg;
    return false;
}

// Written so that compilers select without branches: the choice depends on the picture.
inline uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return uint8_t(((pa <= pb) & (pa <= pc)) ? a : bc);
}

}  // namespace

// The PNG file around a zlib stream of RGBA8 scanlines.
static std::vector<uint8_t> wrap(int width, int height, const std::vector<uint8_t>& z);

std::vector<uint8_t> encode(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride,
                            const EncodeOptions& options) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0) return out;
    std::vector<uint8_t> z;
#ifdef CB_OWN_INFLATE
    // Without libdeflate every level is our own run-and-row deflate.
    (void)options;
    z = runDeflateRgba(rgba, width, height, stride);
#else
    if (options.level == 1) {
        z = runDeflateRgba(rgba, width, height, stride);
    } else {
        // Filter type 0 (none) on every row, then a general deflate.
        const size_t rowBytes = size_t(width) * 4;
        std::vector<uint8_t> raw((rowBytes + 1) * size_t(height));
        for (int y = 0; y < height; ++y) {
            uint8_t* dst = raw.data() + size_t(y) * (rowBytes + 1);
            dst[0] = 0;
            std::memcpy(dst + 1, rgba + std::ptrdiff_t(y) * stride, rowBytes);
        }
        std::unique_ptr<libdeflate_compressor, CompressorDeleter> comp(
            libdeflate_alloc_compressor(std::clamp(options.level, 0, 12)));
        z.resize(libdeflate_zlib_compress_bound(comp.get(), raw.size()));
        z.resize(libdeflate_zlib_compress(comp.get(), raw.data(), raw.size(), z.data(), z.size()));
    }
#endif
    return wrap(width, height, z);
}

static std::vector<uint8_t> wrap(int width, int height, const std::vector<uint8_t>& z) {
    std::vector<uint8_t> out;
    const size_t zlen = z.size();

    out.reserve(zlen + 64);
    out.insert(out.end(), kSignature, kSignature + 8);
    uint8_t ihdr[13];
    auto be = [](uint8_t* p, uint32_t v) {
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
    };
    be(ihdr, uint32_t(width));
    be(ihdr + 4, uint32_t(height));
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 6;   // RGBA
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // no interlace
    writeChunk(out, "IHDR", ihdr, 13);
    writeChunk(out, "IDAT", z.data(), zlen);
    writeChunk(out, "IEND", nullptr, 0);
    return out;
}

uint32_t crc32(const uint8_t* data, size_t size) { return chunkCrc(data, size); }

Encoder::Encoder(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride)
    : width_(width), height_(height), stream_(std::make_unique<RunDeflateStream>(rgba, width, height, stride)) {}

Encoder::~Encoder() = default;

bool Encoder::step(int rows) { return stream_->rows(rows); }

std::vector<uint8_t> Encoder::take() {
    if (width_ <= 0 || height_ <= 0) return {};
    return wrap(width_, height_, stream_->finish());
}

bool readSize(std::span<const uint8_t> bytes, int& width, int& height) {
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    if (readBe32(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
    uint32_t w = readBe32(bytes.data() + 16), h = readBe32(bytes.data() + 20);
    if (w == 0 || h == 0 || w > kMaxDimension || h > kMaxDimension) return false;
    width = int(w);
    height = int(h);
    return true;
}

namespace {

// The inflater's output, kept from one decode to the next on the same thread: pictures of the
// same size (thumbnails, line art) then reuse memory that is already mapped instead of faulting
// in fresh pages each time. Larger buffers than kKeptScratch are freed after use. Every byte is
// written by the inflater before it is read, so the memory is never initialised.
constexpr size_t kKeptScratch = size_t(16) << 20;
struct Scratch {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    bool inUse = false;
};
thread_local Scratch tScratch;

class ScratchLease {
public:
    explicit ScratchLease(size_t size) {
        if (size <= kKeptScratch && !tScratch.inUse) {
            if (tScratch.size < size) {
                tScratch.bytes.reset();
                tScratch.size = 0;
                tScratch.bytes = makeUniqueForOverwrite<uint8_t[]>(size);
                tScratch.size = size;
            }
            tScratch.inUse = true;
            data_ = tScratch.bytes.get();
            leased_ = true;
        } else {  // too large to keep, or a decode inside a decode
            own_ = makeUniqueForOverwrite<uint8_t[]>(size);
            data_ = own_.get();
        }
    }
    ~ScratchLease() {
        if (leased_) tScratch.inUse = false;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    [[nodiscard]] uint8_t* data() const { return data_; }

private:
    std::unique_ptr<uint8_t[]> own_;
    uint8_t* data_ = nullptr;
    bool leased_ = false;
};

// Undoes one row's filter: out = in + prediction from the row's left neighbours (already in
// `out`) and `prev`, the unfiltered row above (all zeros above the first row). `out` may be `in`.
// The first `bpp` bytes of a row have no left neighbour.
void unfilterRow(uint8_t f, uint8_t* out, const uint8_t* in, const uint8_t* prev, size_t rowBytes, size_t bpp) {
    const size_t head = std::min(bpp, rowBytes);
    switch (f) {
        case 0:
            if (out != in) std::memcpy(out, in, rowBytes);
            break;
        case 1:
            if (out != in) std::memcpy(out, in, head);
            for (size_t i = bpp; i < rowBytes; ++i) out[i] = uint8_t(in[i] + out[i - bpp]);
            break;
        case 2:
            for (size_t i = 0; i < rowBytes; ++i) out[i] = uint8_t(in[i] + prev[i]);
            break;
        case 3:
            for (size_t i = 0; i < head; ++i) out[i] = uint8_t(in[i] + (prev[i] >> 1));
            for (size_t i = head; i < rowBytes; ++i) out[i] = uint8_t(in[i] + ((out[i - bpp] + prev[i]) >> 1));
            break;
        default:  // 4; the caller has checked the filter types
            for (size_t i = 0; i < head; ++i) out[i] = uint8_t(in[i] + prev[i]);  // paeth(0, up, 0) = up
            for (size_t i = head; i < rowBytes; ++i)
                out[i] = uint8_t(in[i] + paeth(out[i - bpp], prev[i], prev[i - bpp]));
            break;
    }
}

}  // namespace

bool decode(std::span<const uint8_t> bytes, Image& out, std::string* error) {
    return decodeInto(
        bytes,
        [&out](int width, int height) {
            out.width = width;
            out.height = height;
            out.rgba.resize(size_t(width) * size_t(height) * 4);
            return Target{out.rgba.data(), std::ptrdiff_t(width) * 4};
        },
        error);
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
bool decodeInto(std::span<const uint8_t> bytes, const std::function<Target(int width, int height)>& target,
                std::string* error) {
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    if (n < 8 || std::memcmp(p, kSignature, 8) != 0) return fail(error, "not a PNG file (bad signature)");
    size_t pos = 8;
    uint32_t width = 0, height = 0;
    int depth = 0, colorType = 0;
    bool haveHeader = false, haveEnd = false;
    uint8_t palette[256][4];
    int paletteSize = 0;
    bool haveTrns = false;
    uint16_t trnsGrey = 0, trnsR = 0, trnsG = 0, trnsB = 0;
    // The compressed image data: read in place when it is one chunk, gathered when it is split.
    const uint8_t* zdata = nullptr;
    size_t zlen = 0;
    std::vector<uint8_t> gathered;

    while (!haveEnd) {
        if (n - pos < 12) return fail(error, "truncated PNG chunk");
        uint32_t len = readBe32(p + pos);
        if (len > n - pos - 12) return fail(error, "PNG chunk longer than the file");
        const uint8_t* type = p + pos + 4;
        const uint8_t* data = p + pos + 8;
        uint32_t crc = readBe32(p + pos + 8 + len);
        if (chunkCrc(type, len + 4) != crc) return fail(error, "PNG chunk CRC mismatch");
        pos += 12 + size_t(len);

        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (haveHeader || len != 13) return fail(error, "bad PNG header chunk");
            width = readBe32(data);
            height = readBe32(data + 4);
            depth = data[8];
            colorType = data[9];
            if (data[10] != 0 || data[11] != 0) return fail(error, "unknown PNG compression or filter method");
            if (data[12] != 0) return fail(error, "interlaced PNG files are not supported");
            if (width == 0 || height == 0) return fail(error, "PNG has zero size");
            if (width > kMaxDimension || height > kMaxDimension)
                return fail(error, "PNG is larger than 8192 x 8192 pixels");
            bool okDepth = false;
            switch (colorType) {
                case 0: okDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; break;
                case 3: okDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8; break;
                case 2:
                case 4:
                case 6: okDepth = depth == 8 || depth == 16; break;
                default: break;
            }
            if (!okDepth) return fail(error, "unsupported PNG colour type or bit depth");
            haveHeader = true;
        } else if (!haveHeader) {
            return fail(error, "PNG does not start with a header chunk");
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (len % 3 != 0 || len / 3 > 256 || len == 0) return fail(error, "bad PNG palette");
            paletteSize = int(len / 3);
            for (int i = 0; i < paletteSize; ++i) {
                palette[i][0] = data[i * 3];
                palette[i][1] = data[i * 3 + 1];
                palette[i][2] = data[i * 3 + 2];
                palette[i][3] = 255;
            }
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            if (colorType == 3) {
                for (uint32_t i = 0; i < len && i < 256; ++i) palette[i][3] = data[i];
            } else if (colorType == 0 && len >= 2) {
                trnsGrey = uint16_t((data[0] << 8) | data[1]);
            } else if (colorType == 2 && len >= 6) {
                trnsR = uint16_t((data[0] << 8) | data[1]);
                trnsG = uint16_t((data[2] << 8) | data[3]);
                trnsB = uint16_t((data[4] << 8) | data[5]);
            }
            haveTrns = colorType == 0 || colorType == 2 || colorType == 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (zdata == nullptr && gathered.empty()) {
                zdata = data;
            } else {
                if (gathered.empty()) gathered.assign(zdata, zdata + zlen);
                gathered.insert(gathered.end(), data, data + len);
                zdata = gathered.data();
            }
            zlen += len;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            haveEnd = true;
        } else if (!(type[0] & 0x20)) {
            return fail(error, "unknown critical PNG chunk");
        }
    }
    if (!haveHeader) return fail(error, "PNG has no header");
    if (zlen == 0) return fail(error, "PNG has no image data");
    if (colorType == 3 && paletteSize == 0) return fail(error, "palette PNG without a palette");

    const int channels = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 3 ? 1 : colorType == 4 ? 2 : 4;
    const size_t bitsPerPixel = size_t(channels) * size_t(depth);
    const size_t rowBytes = (size_t(width) * bitsPerPixel + 7) / 8;
    const size_t bpp = (bitsPerPixel + 7) / 8;  // filter distance in bytes
    const size_t rawStride = rowBytes + 1;      // each row starts with its filter type
    const size_t rawSize = rawStride * size_t(height);

    ScratchLease raw(rawSize);
    if (!inflateExactly(zdata, zlen, raw.data(), rawSize)) return fail(error, "PNG image data is corrupt or truncated");
    for (size_t y = 0; y < height; ++y)
        if (raw.data()[y * rawStride] > 4) return fail(error, "unknown PNG row filter");

    const std::vector<uint8_t> zeroRow(rowBytes, 0);
    if (colorType == 6 && depth == 8) {
        // The file's layout is the caller's: undo the filters straight into the caller's rows.
        const Target t = target(int(width), int(height));
        CB_ASSERT(t.firstRow != nullptr && std::abs(t.stride) >= std::ptrdiff_t(width) * 4,
                  "the decoder's target is smaller than the picture");
        const uint8_t* prev = zeroRow.data();
        for (size_t y = 0; y < height; ++y) {
            uint8_t* row = t.firstRow + std::ptrdiff_t(y) * t.stride;
            unfilterRow(raw.data()[y * rawStride], row, raw.data() + y * rawStride + 1, prev, rowBytes, bpp);
            prev = row;
        }
        return true;
    }

    // Other layouts: undo the filters in place, then widen each sample to RGBA8.
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + y * rawStride;
        const uint8_t* prev = y ? row - rawStride + 1 : zeroRow.data();
        unfilterRow(row[0], row + 1, row + 1, prev, rowBytes, bpp);
    }
    auto sampleAt = [&](const uint8_t* s, size_t x, size_t channel) -> uint16_t {  // full precision
        if (depth == 16) {
            const uint8_t* q = s + (x * channels + channel) * 2;
            return uint16_t((q[0] << 8) | q[1]);
        }
        if (depth == 8) return s[x * channels + channel];
        size_t bit = (x * channels + channel) * size_t(depth);
        return uint16_t((s[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
    };
    if (colorType == 3 && paletteSize < (1 << depth)) {
        // Checked before the caller's memory is touched.
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* s = raw.data() + y * rawStride + 1;
            for (size_t x = 0; x < width; ++x)
                if (sampleAt(s, x, 0) >= paletteSize) return fail(error, "PNG palette index out of range");
        }
    }

    const Target t = target(int(width), int(height));
    CB_ASSERT(t.firstRow != nullptr && std::abs(t.stride) >= std::ptrdiff_t(width) * 4,
              "the decoder's target is smaller than the picture");
    const int maxSample = (1 << (depth > 8 ? 8 : depth)) - 1;
    auto to8 = [&](uint16_t v) -> uint8_t {
        if (depth == 16) return uint8_t(v >> 8);
        if (depth == 8) return uint8_t(v);
        return uint8_t(v * 255 / maxSample);
    };
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* s = raw.data() + y * rawStride + 1;
        uint8_t* d = t.firstRow + std::ptrdiff_t(y) * t.stride;
        for (size_t x = 0; x < width; ++x, d += 4) {
            auto sample = [&](size_t channel) { return sampleAt(s, x, channel); };
            switch (colorType) {
                case 0: {
                    uint16_t g = sample(0);
                    d[0] = d[1] = d[2] = to8(g);
                    d[3] = (haveTrns && g == trnsGrey) ? 0 : 255;
                    break;
                }
                case 2: {
                    uint16_t r = sample(0), g = sample(1), b = sample(2);
                    d[0] = to8(r);
                    d[1] = to8(g);
                    d[2] = to8(b);
                    d[3] = (haveTrns && r == trnsR && g == trnsG && b == trnsB) ? 0 : 255;
                    break;
                }
                case 3: std::memcpy(d, palette[sample(0)], 4); break;
                case 4:
                    d[0] = d[1] = d[2] = to8(sample(0));
                    d[3] = to8(sample(1));
                    break;
                case 6:
                    d[0] = to8(sample(0));
                    d[1] = to8(sample(1));
                    d[2] = to8(sample(2));
                    d[3] = to8(sample(3));
                    break;
                default: break;
            }
        }
    }
    return true;
}

namespace detail {
struct StepDecoderState {
    enum class Phase { Chunks, Inflate, Unfilter, Done } phase = Phase::Chunks;
    std::vector<uint8_t> gathered;  // the image data when it is split over chunks
    const uint8_t* zdata = nullptr;
    size_t zlen = 0;
    // The inflated rows, each after its filter byte; unfiltered in place. Not cleared first: the
    // inflater writes every byte, a page at a time as it goes.
    std::unique_ptr<uint8_t[]> raw;
    size_t rawSize = 0;
    size_t pos = 8;  // the next chunk to check
    bool header = false, rgba8 = true;
    std::unique_ptr<zlib::Inflater> inflater;
    int nextRow = 0;
    Image whole;  // other layouts than RGBA8: decoded at once
};
}  // namespace detail

StepDecoder::StepDecoder(std::span<const uint8_t> bytes)
    : bytes_(bytes), st_(std::make_unique<detail::StepDecoderState>()) {}
StepDecoder::~StepDecoder() = default;

bool StepDecoder::fail(const char* why) {
    error_ = why;
    done_ = true;
    st_->raw.reset();
    st_->inflater.reset();
    return true;
}

const uint8_t* StepDecoder::row(int y) const {
    if (!st_->whole.rgba.empty()) return st_->whole.rgba.data() + size_t(y) * size_t(width_) * 4;
    return st_->raw.get() + size_t(y) * (size_t(width_) * 4 + 1) + 1;
}

bool StepDecoder::step(size_t budget) {
    lastWork_ = 0;
    budget = std::max<size_t>(budget, 1);
    while (!done_ && lastWork_ < budget) phase(budget - lastWork_);
    return done_;
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
bool StepDecoder::phase(size_t budget) {
    using Phase = detail::StepDecoderState::Phase;
    detail::StepDecoderState& st = *st_;
    if (done_) return true;
    const size_t rowBytes = size_t(width_) * 4, rawStride = rowBytes + 1;
    switch (st.phase) {
        case Phase::Chunks: {
            const uint8_t* p = bytes_.data();
            const size_t n = bytes_.size();
            if (n < 8 || std::memcmp(p, kSignature, 8) != 0) return fail("not a PNG file (bad signature)");
            size_t& pos = st.pos;
            bool& header = st.header;
            bool& rgba8 = st.rgba8;
            const size_t first = pos;
            for (;;) {
                // A budget's worth of chunks a call (their CRCs are most of the work).
                if (pos - first >= budget) {
                    lastWork_ += pos - first;
                    return false;
                }
                if (n - pos < 12) return fail("truncated PNG chunk");
                const uint32_t len = readBe32(p + pos);
                if (len > n - pos - 12) return fail("PNG chunk longer than the file");
                const uint8_t* type = p + pos + 4;
                const uint8_t* data = p + pos + 8;
                if (chunkCrc(type, len + 4) != readBe32(p + pos + 8 + len)) return fail("PNG chunk CRC mismatch");
                pos += 12 + size_t(len);
                if (std::memcmp(type, "IHDR", 4) == 0) {
                    if (header || len != 13) return fail("bad PNG header chunk");
                    header = true;
                    width_ = int(std::min<uint32_t>(readBe32(data), kMaxDimension + 1));
                    height_ = int(std::min<uint32_t>(readBe32(data + 4), kMaxDimension + 1));
                    rgba8 = data[8] == 8 && data[9] == 6 && data[10] == 0 && data[11] == 0 && data[12] == 0 &&
                            width_ > 0 && height_ > 0 && width_ <= int(kMaxDimension) && height_ <= int(kMaxDimension);
                    if (!rgba8) break;
                } else if (!header) {
                    return fail("PNG does not start with a header chunk");
                } else if (std::memcmp(type, "IDAT", 4) == 0) {
                    if (!st.zdata && st.gathered.empty()) {
                        st.zdata = data;
                    } else {
                        if (st.gathered.empty()) st.gathered.assign(st.zdata, st.zdata + st.zlen);
                        st.gathered.insert(st.gathered.end(), data, data + len);
                        st.zdata = st.gathered.data();
                    }
                    st.zlen += len;
                } else if (std::memcmp(type, "IEND", 4) == 0) {
                    break;
                } else if (!(type[0] & 0x20)) {
                    return fail("unknown critical PNG chunk");
                }
            }
            if (!rgba8) {
                // Not what a paper step holds: decoded at once, as decodeInto does it.
                std::string why;
                if (!decode(bytes_, st.whole, &why)) {
                    error_ = why.empty() ? "PNG does not decode" : why;
                    done_ = true;
                    return true;
                }
                width_ = st.whole.width;
                height_ = st.whole.height;
                st.phase = Phase::Done;
                done_ = true;
                return true;
            }
            if (st.zlen == 0) return fail("PNG has no image data");
            lastWork_ += pos - first;
            st.rawSize = size_t(width_ * 4 + 1) * size_t(height_);
            st.raw.reset(new uint8_t[st.rawSize]);
            st.inflater = std::make_unique<zlib::Inflater>(st.zdata, st.zlen, st.raw.get(), st.rawSize);
            st.phase = Phase::Inflate;
            return false;
        }
        case Phase::Inflate: {
            // An inflated byte counts four: on a picture of many colours it costs about that many
            // times what unfiltering it does.
            constexpr size_t kInflateWeight = 4;
            const size_t before = st.inflater->written();
            const bool ended = st.inflater->step(std::max<size_t>(1, budget / kInflateWeight));
            lastWork_ += std::max<size_t>(1, (st.inflater->written() - before) * kInflateWeight);
            if (!ended) return false;
            if (st.inflater->status() != zlib::InflateStatus::Ok || st.inflater->written() != st.rawSize)
                return fail("PNG image data is corrupt or truncated");
            st.inflater.reset();
            st.gathered.clear();
            for (int y = 0; y < height_; ++y)
                if (st.raw[size_t(y) * rawStride] > 4) return fail("unknown PNG row filter");
            st.phase = Phase::Unfilter;
            return false;
        }
        case Phase::Unfilter: {
            static const std::vector<uint8_t> zeros(size_t(kMaxDimension) * 4, 0);
            const int rows = int(std::max<size_t>(1, budget / std::max<size_t>(1, rowBytes)));
            const int end = std::min(height_, st.nextRow + rows);
            for (int y = st.nextRow; y < end; ++y) {
                uint8_t* r = st.raw.get() + size_t(y) * rawStride;
                const uint8_t* prev = y ? r - rawStride + 1 : zeros.data();
                unfilterRow(r[0], r + 1, r + 1, prev, rowBytes, 4);
            }
            lastWork_ += size_t(end - st.nextRow) * rowBytes;
            st.nextRow = end;
            if (end < height_) return false;
            st.phase = Phase::Done;
            done_ = true;
            return true;
        }
        case Phase::Done: done_ = true; return true;
    }
    return true;
}

}  // namespace cb::png
