#include "import/PngGray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/Inflate.h"

#ifdef CB_HAVE_ZLIB
#include <zlib.h>
#endif

namespace picture_import {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

[[noreturn]] void damaged(const std::string& why) { throw ImportError(ImportFault::PngDamaged, {why}); }

uint32_t crcOf(const uint8_t* p, size_t n) {
#ifdef CB_HAVE_ZLIB
    uint32_t c = 0;
    while (n) {  // zlib takes an unsigned int at a time
        const unsigned part = unsigned(std::min<size_t>(n, 1u << 30));
        c = uint32_t(crc32(c, p, part));
        p += part;
        n -= part;
    }
    return c;
#else
    return cb::zlib::crc32(0, p, n);
#endif
}

inline uint8_t paethOf(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uint8_t((pa <= pb && pa <= pc) ? a : pb <= pc ? b : c);
}

// Adam7: where each pass starts and how far apart its pixels are.
constexpr int kStartX[7] = {0, 4, 0, 2, 0, 1, 0}, kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kStepX[7] = {8, 8, 4, 4, 2, 2, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};

}  // namespace

struct PngSlices::State {
    GrayPicture out;
    int depth = 0, colorType = 0, channels = 0;
    bool interlaced = false;
    size_t bpp = 0;  // filter distance in bytes
    uint8_t palette[256][4] = {};
    int paletteSize = 0;
    bool haveTrns = false;
    uint16_t trnsGrey = 0, trnsR = 0, trnsG = 0, trnsB = 0;
    std::vector<std::span<const uint8_t>> idat;  // each chunk's data; its CRC checked when reached
    std::vector<const uint8_t*> idatCrc;

    // The passes (one when not interlaced): their size in pixels and the rows still to come.
    struct Pass {
        int pass = 0, width = 0, height = 0;
        size_t rowBytes = 0;
    };
    std::vector<Pass> passes;
    size_t passAt = 0;
    int rowInPass = 0;
    int rowsDone = 0, rowsTotal = 0;
    std::vector<uint8_t> row, prev;  // the filter byte and the samples, this row and the one above

#ifdef CB_HAVE_ZLIB
    z_stream z{};
    bool zOpen = false;
    size_t idatAt = 0;
    bool streamEnded = false;
#else
    std::vector<uint8_t> raw;  // the whole inflated stream
    size_t rawAt = 0;
#endif

    ~State() {
#ifdef CB_HAVE_ZLIB
        if (zOpen) inflateEnd(&z);
#endif
    }

    // The next raw row (its filter byte first) into `row`.
    void nextRaw(size_t n) {
        row.resize(n);
#ifdef CB_HAVE_ZLIB
        z.next_out = row.data();
        z.avail_out = unsigned(n);
        while (z.avail_out) {
            if (streamEnded) throw ImportError(ImportFault::PngDataShort);
            if (z.avail_in == 0) {
                if (idatAt >= idat.size()) throw ImportError(ImportFault::PngDataShort);
                const std::span<const uint8_t> c = idat[idatAt];
                if (crcOf(c.data() - 4, c.size() + 4) != be32(idatCrc[idatAt])) damaged("PNG chunk CRC mismatch");
                ++idatAt;
                z.next_in = const_cast<Bytef*>(c.data());
                z.avail_in = unsigned(c.size());
                continue;
            }
            const int r = inflate(&z, Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                streamEnded = true;
            } else if (r != Z_OK && r != Z_BUF_ERROR) {
                throw ImportError(ImportFault::PngDataCorrupt);
            }
        }
#else
        if (raw.size() - rawAt < n) throw ImportError(ImportFault::PngDataShort);
        std::memcpy(row.data(), raw.data() + rawAt, n);
        rawAt += n;
#endif
    }

    // Undoes the row's filter in place against `prev` (zeros above a pass's first row).
    void unfilter(size_t rowBytes) {
        const uint8_t f = row[0];
        uint8_t* o = row.data() + 1;
        const uint8_t* up = prev.data() + 1;
        const size_t head = std::min(bpp, rowBytes);
        switch (f) {
            case 0: break;
            case 1:
                for (size_t i = bpp; i < rowBytes; ++i) o[i] = uint8_t(o[i] + o[i - bpp]);
                break;
            case 2:
                for (size_t i = 0; i < rowBytes; ++i) o[i] = uint8_t(o[i] + up[i]);
                break;
            case 3:
                for (size_t i = 0; i < head; ++i) o[i] = uint8_t(o[i] + (up[i] >> 1));
                for (size_t i = head; i < rowBytes; ++i) o[i] = uint8_t(o[i] + ((o[i - bpp] + up[i]) >> 1));
                break;
            case 4:
                for (size_t i = 0; i < head; ++i) o[i] = uint8_t(o[i] + up[i]);
                for (size_t i = head; i < rowBytes; ++i) o[i] = uint8_t(o[i] + paethOf(o[i - bpp], up[i], up[i - bpp]));
                break;
            default: damaged("unknown PNG row filter");
        }
    }

    uint16_t sample(const uint8_t* s, size_t x, int channel) const {
        if (depth == 16) {
            const uint8_t* q = s + (x * size_t(channels) + size_t(channel)) * 2;
            return uint16_t((q[0] << 8) | q[1]);
        }
        if (depth == 8) return s[x * size_t(channels) + size_t(channel)];
        const size_t bit = (x * size_t(channels) + size_t(channel)) * size_t(depth);
        return uint16_t((s[bit / 8] >> (8 - depth - int(bit % 8))) & ((1 << depth) - 1));
    }
    [[nodiscard]] uint8_t to8(uint16_t v) const {
        if (depth == 16) return uint8_t(v >> 8);
        if (depth == 8) return uint8_t(v);
        return uint8_t(v * 255 / ((1 << depth) - 1));
    }
    static uint8_t gray(int r, int g, int b, int a) {
        const int lum = (r * 77 + g * 150 + b * 29) >> 8;
        return uint8_t(255 - ((255 - lum) * a + 127) / 255);
    }

    // The unfiltered row's pixels into the picture: row `y`, from column x0 every dx.
    void emit(const Pass& p, int y, int x0, int dx) {
        const uint8_t* s = row.data() + 1;
        uint8_t* d = &out.v[size_t(y) * size_t(out.width)];
        for (int i = 0; i < p.width; ++i) {
            uint8_t v = 255;
            switch (colorType) {
                case 0: {
                    const uint16_t g = sample(s, size_t(i), 0);
                    v = (haveTrns && g == trnsGrey) ? 255 : to8(g);
                    break;
                }
                case 2: {
                    const uint16_t r = sample(s, size_t(i), 0), g = sample(s, size_t(i), 1),
                                   b = sample(s, size_t(i), 2);
                    v = (haveTrns && r == trnsR && g == trnsG && b == trnsB) ? 255 : gray(to8(r), to8(g), to8(b), 255);
                    break;
                }
                case 3: {
                    const uint16_t k = sample(s, size_t(i), 0);
                    if (k >= paletteSize) damaged("PNG palette index out of range");
                    v = gray(palette[k][0], palette[k][1], palette[k][2], palette[k][3]);
                    break;
                }
                case 4: {
                    const int g = to8(sample(s, size_t(i), 0));
                    v = gray(g, g, g, to8(sample(s, size_t(i), 1)));
                    break;
                }
                default:
                    v = gray(to8(sample(s, size_t(i), 0)), to8(sample(s, size_t(i), 1)), to8(sample(s, size_t(i), 2)),
                             to8(sample(s, size_t(i), 3)));
                    break;
            }
            d[x0 + size_t(i) * dx] = v;
        }
    }
};

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
PngSlices::PngSlices(std::span<const uint8_t> bytes, int64_t maxPixels) : s_(std::make_unique<State>()) {
    State& s = *s_;
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    if (n < 8 || std::memcmp(p, kSignature, 8) != 0) throw ImportError(ImportFault::NotAPicture);
    size_t pos = 8;
    uint32_t width = 0, height = 0;
    bool haveHeader = false, haveEnd = false;
    while (!haveEnd) {
        if (n - pos < 12) throw ImportError(ImportFault::PngCutShort);
        const uint32_t len = be32(p + pos);
        if (len > n - pos - 12) throw ImportError(ImportFault::PngCutShort);
        const uint8_t* type = p + pos + 4;
        const uint8_t* data = p + pos + 8;
        const uint8_t* crc = data + len;
        pos += 12 + size_t(len);
        const bool isIdat = std::memcmp(type, "IDAT", 4) == 0;
        // The image data's checksums are taken as it is inflated, a band at a time.
        if (!isIdat && crcOf(type, size_t(len) + 4) != be32(crc)) damaged("PNG chunk CRC mismatch");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (haveHeader || len != 13) damaged("bad PNG header chunk");
            width = be32(data);
            height = be32(data + 4);
            s.depth = data[8];
            s.colorType = data[9];
            if (data[10] != 0 || data[11] != 0) damaged("unknown PNG compression or filter method");
            if (data[12] > 1) damaged("unknown PNG interlace method");
            s.interlaced = data[12] == 1;
            checkSize(width, height, maxPixels);
            bool okDepth = false;
            switch (s.colorType) {
                case 0: okDepth = s.depth == 1 || s.depth == 2 || s.depth == 4 || s.depth == 8 || s.depth == 16; break;
                case 3: okDepth = s.depth == 1 || s.depth == 2 || s.depth == 4 || s.depth == 8; break;
                case 2:
                case 4:
                case 6: okDepth = s.depth == 8 || s.depth == 16; break;
                default: break;
            }
            if (!okDepth) damaged("unsupported PNG colour type or bit depth");
            haveHeader = true;
        } else if (!haveHeader) {
            damaged("PNG does not start with a header chunk");
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (len % 3 != 0 || len / 3 > 256 || len == 0) damaged("bad PNG palette");
            s.paletteSize = int(len / 3);
            for (int i = 0; i < s.paletteSize; ++i) {
                s.palette[i][0] = data[i * 3];
                s.palette[i][1] = data[i * 3 + 1];
                s.palette[i][2] = data[i * 3 + 2];
                s.palette[i][3] = 255;
            }
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            if (s.colorType == 3) {
                for (uint32_t i = 0; i < len && i < 256; ++i) s.palette[i][3] = data[i];
            } else if (s.colorType == 0 && len >= 2) {
                s.trnsGrey = uint16_t((data[0] << 8) | data[1]);
            } else if (s.colorType == 2 && len >= 6) {
                s.trnsR = uint16_t((data[0] << 8) | data[1]);
                s.trnsG = uint16_t((data[2] << 8) | data[3]);
                s.trnsB = uint16_t((data[4] << 8) | data[5]);
            }
            s.haveTrns = s.colorType == 0 || s.colorType == 2 || s.colorType == 3;
        } else if (isIdat) {
            if (len) {
                s.idat.emplace_back(data, len);
                s.idatCrc.push_back(crc);
            }
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            haveEnd = true;
        } else if (!(type[0] & 0x20)) {
            damaged("unknown critical PNG chunk");
        }
    }
    if (!haveHeader) damaged("PNG has no header");
    if (s.idat.empty()) damaged("PNG has no image data");
    if (s.colorType == 3 && s.paletteSize == 0) damaged("palette PNG without a palette");

    s.channels = s.colorType == 0 ? 1 : s.colorType == 2 ? 3 : s.colorType == 3 ? 1 : s.colorType == 4 ? 2 : 4;
    const size_t bitsPerPixel = size_t(s.channels) * size_t(s.depth);
    s.bpp = (bitsPerPixel + 7) / 8;
    size_t rawSize = 0;
    for (int k = 0; k < (s.interlaced ? 7 : 1); ++k) {
        State::Pass pass;
        pass.pass = k;
        const int sx = s.interlaced ? kStartX[k] : 0, sy = s.interlaced ? kStartY[k] : 0;
        const int dx = s.interlaced ? kStepX[k] : 1, dy = s.interlaced ? kStepY[k] : 1;
        pass.width = int(width) > sx ? (int(width) - sx + dx - 1) / dx : 0;
        pass.height = int(height) > sy ? (int(height) - sy + dy - 1) / dy : 0;
        if (pass.width == 0 || pass.height == 0) continue;  // an empty pass has no rows, not even filter bytes
        pass.rowBytes = (size_t(pass.width) * bitsPerPixel + 7) / 8;
        rawSize += (pass.rowBytes + 1) * size_t(pass.height);
        s.rowsTotal += pass.height;
        s.passes.push_back(pass);
    }

#ifdef CB_HAVE_ZLIB
    if (inflateInit(&s.z) != Z_OK) throw std::bad_alloc();
    s.zOpen = true;
#else
    // Without a streaming inflater the stream is inflated whole (its CRCs first).
    std::vector<uint8_t> gathered;
    for (size_t i = 0; i < s.idat.size(); ++i) {
        const std::span<const uint8_t> c = s.idat[i];
        if (crcOf(c.data() - 4, c.size() + 4) != be32(s.idatCrc[i])) damaged("PNG chunk CRC mismatch");
        gathered.insert(gathered.end(), c.begin(), c.end());
    }
    s.raw.resize(rawSize);
    size_t written = 0;
    const auto r = cb::zlib::inflate(gathered.data(), gathered.size(), s.raw.data(), rawSize, written);
    if ((r != cb::zlib::InflateStatus::Ok && r != cb::zlib::InflateStatus::NoSpace) || written < rawSize)
        throw ImportError(ImportFault::PngDataCorrupt);
#endif
    (void)rawSize;
    s.out.width = int(width);
    s.out.height = int(height);
    s.out.v.assign(size_t(width) * height, 255);
}

PngSlices::~PngSlices() = default;

bool PngSlices::read(int rows) {
    State& s = *s_;
    for (int k = 0; k < rows && s.passAt < s.passes.size(); ++k) {
        const State::Pass& p = s.passes[s.passAt];
        if (s.rowInPass == 0) s.prev.assign(p.rowBytes + 1, 0);
        s.nextRaw(p.rowBytes + 1);
        s.unfilter(p.rowBytes);
        const int sx = s.interlaced ? kStartX[p.pass] : 0, sy = s.interlaced ? kStartY[p.pass] : 0;
        const int dx = s.interlaced ? kStepX[p.pass] : 1, dy = s.interlaced ? kStepY[p.pass] : 1;
        s.emit(p, sy + s.rowInPass * dy, sx, dx);
        std::swap(s.row, s.prev);
        ++s.rowsDone;
        if (++s.rowInPass == p.height) {
            s.rowInPass = 0;
            ++s.passAt;
        }
    }
    return s.passAt >= s.passes.size();
}

float PngSlices::done() const { return s_->rowsTotal ? float(s_->rowsDone) / float(s_->rowsTotal) : 1.0f; }
int PngSlices::rows() const { return s_->rowsTotal; }
GrayPicture PngSlices::take() { return std::move(s_->out); }

}  // namespace picture_import
