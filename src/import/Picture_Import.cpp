#include "import/Picture_Import.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include "codecs/ExifOrientation.h"
#include "import/PngGray.h"
#include "import/SheetFinder.h"
#include "regionmap/RegionMap.h"

#ifdef CB_HAVE_JPEG
#include <jerror.h>
#include <jpeglib.h>
#endif

namespace picture_import {
namespace {
// Declared ahead because checkSize needs it; the definition is in the next unnamed namespace,
// which is the same one within a source file.
std::string megapixels(int64_t px);
}

const char* FaultName(ImportFault fault) {
    switch (fault) {
        case ImportFault::PictureEmpty: return "PictureEmpty";
        case ImportFault::PictureSideTooLarge: return "PictureSideTooLarge";
        case ImportFault::PictureTooManyPixels: return "PictureTooManyPixels";
        case ImportFault::FileTooLarge: return "FileTooLarge";
        case ImportFault::NotAPicture: return "NotAPicture";
        case ImportFault::PictureUnreadable: return "PictureUnreadable";
        case ImportFault::NoPictureFile: return "NoPictureFile";
        case ImportFault::FileUnreadable: return "FileUnreadable";
        case ImportFault::ImportFull: return "ImportFull";
        case ImportFault::JpegCutShort: return "JpegCutShort";
        case ImportFault::JpegDamaged: return "JpegDamaged";
        case ImportFault::JpegUnsupported: return "JpegUnsupported";
        case ImportFault::PngCutShort: return "PngCutShort";
        case ImportFault::PngDamaged: return "PngDamaged";
        case ImportFault::PngDataShort: return "PngDataShort";
        case ImportFault::PngDataCorrupt: return "PngDataCorrupt";
        case ImportFault::NoLines: return "NoLines";
        case ImportFault::NothingEnclosed: return "NothingEnclosed";
        case ImportFault::NotKept: return "NotKept";
        case ImportFault::Failed: return "Failed";
        case ImportFault::Count: break;
    }
    return "?";
}

namespace {
std::string logText(ImportFault fault, const std::vector<std::string>& facts) {
    std::string s = std::string("picture refused: ") + FaultName(fault);
    for (size_t i = 0; i < facts.size(); ++i) s += (i ? ", " : " (") + facts[i];
    return facts.empty() ? s : s + ")";
}
}  // namespace

ImportError::ImportError(ImportFault why, std::vector<std::string> what)
    : std::runtime_error(logText(why, what)), fault(why), facts(std::move(what)) {}

void checkSize(int64_t w, int64_t h, int64_t maxPixels) {
    if (w <= 0 || h <= 0) throw ImportError(ImportFault::PictureEmpty);
    // Any side a header can claim (up to 2^32 - 1 each) is compared without a product that could
    // overflow; the product is taken only once both sides are known to be small.
    if (w > kMaxSide || h > kMaxSide)
        throw ImportError(ImportFault::PictureSideTooLarge,
                          {std::to_string(w), std::to_string(h), std::to_string(kMaxSide)});
    if (w * h > maxPixels)
        throw ImportError(ImportFault::PictureTooManyPixels,
                          {std::to_string(w), std::to_string(h), megapixels(w * h), megapixels(maxPixels)});
}

namespace {

constexpr uint8_t kInk[3] = {58, 46, 50};  // the twelve sketches' line colour

// One decimal: 12345678 pixels become "12.3".
std::string megapixels(int64_t px) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", double(px) / 1e6);
    return buf;
}

bool isPng(std::span<const uint8_t> b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
bool isJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

#ifdef CB_HAVE_JPEG
struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool truncated = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, into a
// struct that outlives it, and the exception is thrown only after landing, so none has to unwind
// through C frames.
void jpegFail(j_common_ptr c) {
    auto* e = reinterpret_cast<JpegErr*>(c->err);
    c->err->format_message(c, e->message);
    std::longjmp(e->jump, 1);
}
// libjpeg marks warnings with a negative level and carries on after them, filling in what is
// missing. The two that mean the data ended early are noted here and turned into a refusal by the
// caller; other warnings and trace messages are dropped.
void jpegWarn(j_common_ptr c, int level) {
    auto* e = reinterpret_cast<JpegErr*>(c->err);
    if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER)) e->truncated = true;
}

}  // namespace

// A JPEG decoded a band of rows at a time. Every call into libjpeg is under a jump point of its
// own, so a damaged file caught in any band ends the decoding there with the reason.
class JpegSlices {
public:
    // The handlers are set before begin() makes its first libjpeg call, because the default
    // error_exit ends the process. `bytes` is not copied: jpeg_mem_src keeps the pointer, so the
    // buffer must stay alive and unmoved until the last read().
    JpegSlices(std::span<const uint8_t> bytes, int fitW, int fitH, int64_t maxPixels) {
        cinfo_.err = jpeg_std_error(&err_.mgr);
        err_.mgr.error_exit = jpegFail;
        err_.mgr.emit_message = jpegWarn;
        try {
            begin(bytes, fitW, fitH, maxPixels);
        } catch (...) {
            jpeg_destroy_decompress(&cinfo_);  // a constructor that throws has no destructor run
            throw;
        }
    }
    ~JpegSlices() { jpeg_destroy_decompress(&cinfo_); }
    JpegSlices(const JpegSlices&) = delete;
    JpegSlices& operator=(const JpegSlices&) = delete;

    // Decodes up to `rows` more rows; true once every row is there.
    bool read(int rows) {
        if (setjmp(err_.jump)) fail();
        for (int k = 0; k < rows && cinfo_.output_scanline < cinfo_.output_height; ++k) {
            uint8_t* gray = out_.v.data() + size_t(cinfo_.output_scanline) * out_.width;
            JSAMPROW row = cmyk_.empty() ? gray : cmyk_.data();
            jpeg_read_scanlines(&cinfo_, &row, 1);
            if (!cmyk_.empty()) cmykToGray(gray);
        }
        if (err_.truncated) throw ImportError(ImportFault::JpegCutShort);
        if (cinfo_.output_scanline < cinfo_.output_height) return false;
        jpeg_finish_decompress(&cinfo_);
        if (err_.truncated) throw ImportError(ImportFault::JpegCutShort);
        return true;
    }
    [[nodiscard]] float done() const { return out_.height ? float(cinfo_.output_scanline) / float(out_.height) : 1.0f; }
    [[nodiscard]] int height() const { return out_.height; }
    GrayPicture take() { return std::move(out_); }

private:
    void begin(std::span<const uint8_t> bytes, int fitW, int fitH, int64_t maxPixels) {
        if (setjmp(err_.jump)) fail();
        jpeg_create_decompress(&cinfo_);
        jpeg_mem_src(&cinfo_, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&cinfo_, TRUE);
        if (err_.truncated) throw ImportError(ImportFault::JpegCutShort);
        const int64_t w = cinfo_.image_width, h = cinfo_.image_height;
        checkSize(w, h, maxPixels);
        // Decode at a reduced scale when the fitted picture is smaller anyway (the DCT scales for free).
        unsigned denom = 1;
        if (fitW > 0 && fitH > 0) {
            const double sc = std::min(double(fitW) / double(w), double(fitH) / double(h));
            while (denom < 8 && sc * double(denom) * 2 <= 1.0) denom *= 2;
        }
        cinfo_.scale_num = 1;
        cinfo_.scale_denom = denom;
        // Print tools write CMYK (or YCCK, which the library turns into CMYK): there is no
        // grey output from four channels, so the ink is turned into light row by row.
        const bool fourChannels = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
        cinfo_.out_color_space = fourChannels ? JCS_CMYK : JCS_GRAYSCALE;
        cinfo_.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&cinfo_);
        out_.width = int(cinfo_.output_width);
        out_.height = int(cinfo_.output_height);
        out_.v.resize(size_t(out_.width) * out_.height);
        // An Adobe file stores its CMYK inverted (255 = no ink), as nearly all of them do.
        invertedCmyk_ = cinfo_.saw_Adobe_marker;
        if (fourChannels) cmyk_.resize(size_t(out_.width) * 4);
    }
    void cmykToGray(uint8_t* gray) const {
        const uint8_t* p = cmyk_.data();
        for (int x = 0; x < out_.width; ++x, p += 4) {
            int c = p[0], m = p[1], y = p[2], k = p[3];
            if (!invertedCmyk_) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            // c, m, y, k are now the light each ink lets through.
            const int r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
            gray[x] = uint8_t((r * 77 + g * 150 + b * 29) >> 8);
        }
    }
    [[noreturn]] void fail() { throw ImportError(ImportFault::JpegDamaged, {std::string(err_.message)}); }
    jpeg_decompress_struct cinfo_{};
    JpegErr err_;
    GrayPicture out_;
    std::vector<uint8_t> cmyk_;  // a row of a four-channel file
    bool invertedCmyk_ = false;
};

namespace {
#else
}  // namespace
// Without libjpeg an empty class keeps the type complete where PictureDecoder's destructor is
// defined.
class JpegSlices {};
namespace {
#endif

// Taps of a 1-D resampling from n source samples to m: area averaging when shrinking, linear
// interpolation when enlarging. `scale` is m / n as placed (the fitted size may round).
struct Taps {
    // Output sample i reads count[i] source samples from first[i] on, with weights starting at
    // w[offset[i]].
    std::vector<int> first, count;
    std::vector<float> w;  // count[i] weights per output sample, summing to 1
    std::vector<int> offset;
};

// Needs n and m of at least 1. Indexes are clamped to 0..n-1, so the edge samples repeat instead
// of reading outside the row.
Taps makeTaps(int n, int m, double scale) {
    Taps t;
    t.first.resize(m);
    t.count.resize(m);
    t.offset.resize(m);
    for (int i = 0; i < m; ++i) {
        t.offset[i] = int(t.w.size());
        if (scale < 1.0) {
            // Output sample i covers the source stretch a..b, and each source sample weighs as
            // much as it lies within it. For n = 5, m = 2, scale 0.4, sample 0 covers 0..2.5:
            // weights 1, 1 and 0.5, which become 0.4, 0.4 and 0.2.
            const double a = i / scale, b = std::min(double(n), (i + 1) / scale);
            const int k0 = std::clamp(int(std::floor(a)), 0, n - 1), k1 = std::clamp(int(std::ceil(b)) - 1, k0, n - 1);
            t.first[i] = k0;
            t.count[i] = k1 - k0 + 1;
            double sum = 0;
            for (int k = k0; k <= k1; ++k) {
                const double cover = std::max(0.0, std::min(b, k + 1.0) - std::max(a, double(k)));
                t.w.push_back(float(cover));
                sum += cover;
            }
            // Dividing by the real sum keeps flat areas at their brightness even where the last
            // stretch was cut at n.
            for (int k = 0; k < t.count[i]; ++k) t.w[t.offset[i] + k] /= float(sum > 0 ? sum : 1);
        } else {
            // Maps pixel centre to pixel centre. For n = 2, m = 4, scale 2, sample 1 lies at 1.5 /
            // 2 - 0.5 = 0.25 and mixes 0.75 of source 0 with 0.25 of source 1; sample 0 falls at
            // -0.25 and takes source 0 alone.
            const double c = (i + 0.5) / scale - 0.5;
            const int k0 = std::clamp(int(std::floor(c)), 0, n - 1), k1 = std::min(k0 + 1, n - 1);
            const float f = float(std::clamp(c - k0, 0.0, 1.0));
            t.first[i] = k0;
            t.count[i] = k1 > k0 ? 2 : 1;
            if (k1 > k0) {
                t.w.push_back(1 - f);
                t.w.push_back(f);
            } else {
                t.w.push_back(1);
            }
        }
    }
    return t;
}

// 8-connected pieces of `mask` smaller than minPx are cleared; returns how many went.
int dropSpecks(std::vector<uint8_t>& mask, int w, int h, int minPx) {
    if (minPx <= 1) return 0;
    // An explicit stack instead of recursion, since a piece can span the whole picture.
    std::vector<int> label(mask.size(), -1), stack, piece;
    int dropped = 0;
    for (int i = 0; i < w * h; ++i) {
        if (!mask[i] || label[i] >= 0) continue;
        piece.clear();
        stack.push_back(i);
        // Labelled when pushed, not when popped, so that a pixel with several neighbours in the
        // piece is pushed and counted once.
        label[i] = i;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            piece.push_back(p);
            const int x = p % w, y = p / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
                    const int q = qy * w + qx;
                    if (mask[q] && label[q] < 0) {
                        label[q] = i;
                        stack.push_back(q);
                    }
                }
        }
        // A piece of exactly minPx pixels stays.
        if (int(piece.size()) < minPx) {
            for (int p : piece) mask[p] = 0;
            ++dropped;
        }
    }
    return dropped;
}

// Square running maximum (dilate = true) or minimum of a 0/1 mask over radius r; outside the
// picture counts as no line for the maximum and as line for the minimum (so closing never eats
// a line that touches the edge).
std::vector<uint8_t> squareFilter(const std::vector<uint8_t>& in, int w, int h, int r, bool dilate) {
    // A square window splits into a pass along the rows and one along the columns. Each pass only
    // remembers the last target pixel seen, so the cost does not grow with r.
    std::vector<uint8_t> tmp(in.size()), out(in.size());
    const uint8_t target = dilate ? 1 : 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &in[size_t(y) * w];
        uint8_t* o = &tmp[size_t(y) * w];
        int last = -1000000;  // last position holding `target`
        // Primes `last` with the first r positions; the main loop looks only at x + r and would
        // miss them.
        for (int x = 0; x < std::min(r, w); ++x)
            if (row[x] == target) last = x;
        for (int x = 0; x < w; ++x) {
            if (x + r < w && row[x + r] == target) last = x + r;
            // `last` is at most x + r, so being at least x - r puts it inside the window. With r =
            // 1, a target at 2 marks positions 1, 2 and 3. Positions outside the picture are never
            // recorded, so they count as the opposite of the target.
            o[x] = (last >= x - r) ? target : uint8_t(1 - target);
        }
    }
    for (int x = 0; x < w; ++x) {
        int last = -1000000;
        for (int y = 0; y < std::min(r, h); ++y)
            if (tmp[size_t(y) * w + x] == target) last = y;
        for (int y = 0; y < h; ++y) {
            if (y + r < h && tmp[size_t(y + r) * w + x] == target) last = y + r;
            out[size_t(y) * w + x] = (last >= y - r) ? target : uint8_t(1 - target);
        }
    }
    return out;
}

// Running maximum (or minimum) over 2r + 1 samples along a line of n samples `step` apart, in
// three comparisons a sample whatever r (van Herk / Gil-Werman: block prefix and suffix runs).
void runExtreme(const uint8_t* in, uint8_t* out, int n, ptrdiff_t step, int r, bool maximum, std::vector<uint8_t>& pre,
                std::vector<uint8_t>& suf) {
    const int k = 2 * r + 1;
    pre.resize(size_t(n));
    suf.resize(size_t(n));
    auto pick = [maximum](uint8_t a, uint8_t b) { return maximum ? std::max(a, b) : std::min(a, b); };
    for (int i = 0; i < n; ++i) pre[size_t(i)] = i % k ? pick(pre[size_t(i - 1)], in[i * step]) : in[i * step];
    for (int i = n - 1; i >= 0; --i)
        suf[size_t(i)] = (i % k == k - 1 || i == n - 1) ? in[i * step] : pick(suf[size_t(i + 1)], in[i * step]);
    for (int i = 0; i < n; ++i) {
        const int a = std::max(0, i - r), b = std::min(n - 1, i + r);
        // [a, b] spans at most two blocks: the suffix run of a's block and the prefix run up to b.
        out[i * step] = (a / k == b / k) ? [&] {
            uint8_t v = in[a * step];
            for (int j = a + 1; j <= b; ++j) v = pick(v, in[j * step]);
            return v;
        }()
                                         : pick(suf[size_t(a)], pre[size_t(b)]);
    }
}

}  // namespace

std::vector<uint8_t> squareExtreme(const std::vector<uint8_t>& in, int w, int h, int r, bool maximum) {
    std::vector<uint8_t> tmp(in.size()), pre, suf;
    for (int y = 0; y < h; ++y) runExtreme(&in[size_t(y) * w], &tmp[size_t(y) * w], w, 1, r, maximum, pre, suf);
    // Down the columns the same way, whole rows at a time (a column at a time would read memory
    // a row apart at every step).
    const int k = 2 * r + 1;
    std::vector<uint8_t> up(in.size()), down(in.size()), out(in.size());
    auto pick = [maximum](uint8_t* o, const uint8_t* a, const uint8_t* b, int n) {
        if (maximum)
            for (int i = 0; i < n; ++i) o[i] = std::max(a[i], b[i]);
        else
            for (int i = 0; i < n; ++i) o[i] = std::min(a[i], b[i]);
    };
    auto row = [w](std::vector<uint8_t>& v, int y) { return &v[size_t(y) * w]; };
    for (int y = 0; y < h; ++y) {
        if (y % k)
            pick(row(up, y), row(up, y - 1), row(tmp, y), w);
        else
            std::copy(row(tmp, y), row(tmp, y) + w, row(up, y));
    }
    for (int y = h - 1; y >= 0; --y) {
        if (y % k != k - 1 && y != h - 1)
            pick(row(down, y), row(down, y + 1), row(tmp, y), w);
        else
            std::copy(row(tmp, y), row(tmp, y) + w, row(down, y));
    }
    for (int y = 0; y < h; ++y) {
        const int a = std::max(0, y - r), b = std::min(h - 1, y + r);
        if (a / k != b / k) {
            pick(row(out, y), row(down, a), row(up, b), w);
        } else {
            std::copy(row(tmp, a), row(tmp, a) + w, row(out, y));
            for (int j = a + 1; j <= b; ++j) pick(row(out, y), row(out, y), row(tmp, j), w);
        }
    }
    return out;
}

std::vector<uint8_t> grayClosing(const std::vector<uint8_t>& v, int w, int h, int r) {
    return squareExtreme(squareExtreme(v, w, h, r, true), w, h, r, false);
}

PictureDecoder::PictureDecoder(std::span<const uint8_t> bytes, int fitWidth, int fitHeight, int64_t maxPixels) {
    if (isPng(bytes)) {
        png_ = std::make_unique<PngSlices>(bytes, maxPixels);
        return;
    }
    if (isJpeg(bytes)) {
#ifdef CB_HAVE_JPEG
        // A phone's portrait photo is stored on its side with the turn in its Exif block: the
        // reduced scale is chosen for the picture as it stands, which it is turned to after.
        orientation_ = cb::jpegOrientation(bytes);
        if (orientation_ >= 5) std::swap(fitWidth, fitHeight);
        jpeg_ = std::make_unique<JpegSlices>(bytes, fitWidth, fitHeight, maxPixels);
        return;
#else
        throw ImportError(ImportFault::JpegUnsupported);
#endif
    }
    throw ImportError(ImportFault::NotAPicture);
}

PictureDecoder::~PictureDecoder() = default;

bool PictureDecoder::step() {
    if (done_) return false;
    if (png_) {
        if (png_->read(std::max(64, (png_->rows() + kSlices - 1) / kSlices))) {
            picture_ = png_->take();
            png_.reset();
            done_ = true;
        }
        return !done_;
    }
#ifdef CB_HAVE_JPEG
    // Eight bands of rows (at least 64 rows each): a band of a 40-megapixel photo is a few
    // megapixels of work.
    const int rows = std::max(64, (jpeg_->height() + kSlices - 1) / kSlices);
    if (jpeg_->read(rows)) {
        picture_ = orient(jpeg_->take(), orientation_);
        jpeg_.reset();
        done_ = true;
    }
#endif
    return !done_;
}

float PictureDecoder::progress() const {
    if (png_) return png_->done();
#ifdef CB_HAVE_JPEG
    if (jpeg_) return jpeg_->done();
#endif
    return done_ ? 1.0f : 0.0f;
}

GrayPicture decodePicture(std::span<const uint8_t> bytes, int fitWidth, int fitHeight, int64_t maxPixels) {
    PictureDecoder d(bytes, fitWidth, fitHeight, maxPixels);
    while (d.step()) {
    }
    return d.take();
}

GrayPicture orient(GrayPicture pic, int o) {
    if (o < 2 || o > 8) return pic;
    const int w = pic.width, h = pic.height;
    const bool turned = o >= 5;
    GrayPicture out{turned ? h : w, turned ? w : h, std::vector<uint8_t>(pic.v.size())};
    // Where output pixel (x, y) comes from in the stored picture, for each tag.
    for (int y = 0; y < out.height; ++y) {
        uint8_t* row = &out.v[size_t(y) * out.width];
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (o) {
                case 2: sx = w - 1 - x; break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4: sy = h - 1 - y; break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
            }
            row[x] = pic.v[size_t(sy) * w + sx];
        }
    }
    return out;
}

// Keeps the proportions and leaves the rest of the paper white: 4000 x 3000 on 1000 x 1000 becomes
// 1000 x 750 with 125 white rows above and below. The source needs at least one pixel each way, as
// its sides are divided by.
GrayPicture fitInto(const GrayPicture& src, int width, int height) {
    GrayPicture out{width, height, std::vector<uint8_t>(size_t(width) * height, 255)};
    const double s = std::min(double(width) / src.width, double(height) / src.height);
    // At least 1, so that a very long thin picture does not round away to nothing.
    const int fw = std::clamp(int(std::lround(src.width * s)), 1, width);
    const int fh = std::clamp(int(std::lround(src.height * s)), 1, height);
    const int ox = (width - fw) / 2, oy = (height - fh) / 2;
    // Uses the rounded size over the source size, not s, so that the last output sample ends
    // exactly at the source's edge.
    const Taps tx = makeTaps(src.width, fw, double(fw) / src.width);
    const Taps ty = makeTaps(src.height, fh, double(fh) / src.height);
    // Rows first (each source row once), then columns.
    std::vector<float> rows(size_t(fw) * src.height);
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s0 = &src.v[size_t(y) * src.width];
        float* o = &rows[size_t(y) * fw];
        for (int i = 0; i < fw; ++i) {
            const float* wt = &tx.w[tx.offset[i]];
            const uint8_t* p = s0 + tx.first[i];
            float acc = 0;
            for (int k = 0; k < tx.count[i]; ++k) acc += wt[k] * p[k];
            o[i] = acc;
        }
    }
    // Adds up whole weighted rows instead of walking down columns, which reads memory in order.
    std::vector<float> acc(fw);
    for (int j = 0; j < fh; ++j) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* wt = &ty.w[ty.offset[j]];
        for (int k = 0; k < ty.count[j]; ++k) {
            const float* r = &rows[size_t(ty.first[j] + k) * fw];
            const float wk = wt[k];
            for (int i = 0; i < fw; ++i) acc[i] += wk * r[i];
        }
        uint8_t* o = &out.v[size_t(oy + j) * width + ox];
        for (int i = 0; i < fw; ++i) o[i] = uint8_t(std::clamp(int(acc[i] + 0.5f), 0, 255));
    }
    return out;
}

std::vector<uint8_t> lineOpacity(const GrayPicture& paper, const Options& opt) {
    const int w = paper.width, h = paper.height;
    const size_t n = size_t(w) * h;
    // A 3 x 3 box blur against single-pixel noise, then the integral image of the result.
    std::vector<uint8_t> soft(n);
    {
        std::vector<uint16_t> hs(n);
        for (int y = 0; y < h; ++y) {
            const uint8_t* r = &paper.v[size_t(y) * w];
            for (int x = 0; x < w; ++x)
                hs[size_t(y) * w + x] = uint16_t(r[std::max(x - 1, 0)] + r[x] + r[std::min(x + 1, w - 1)]);
        }
        for (int y = 0; y < h; ++y) {
            const uint16_t* a = &hs[size_t(std::max(y - 1, 0)) * w];
            const uint16_t* b = &hs[size_t(y) * w];
            const uint16_t* c = &hs[size_t(std::min(y + 1, h - 1)) * w];
            for (int x = 0; x < w; ++x) soft[size_t(y) * w + x] = uint8_t((a[x] + b[x] + c[x] + 4) / 9);
        }
    }
    std::vector<uint32_t> integral(size_t(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
        uint32_t run = 0;
        const uint8_t* r = &soft[size_t(y) * w];
        uint32_t* above = &integral[size_t(y) * (w + 1)];
        uint32_t* here = &integral[size_t(y + 1) * (w + 1)];
        for (int x = 0; x < w; ++x) {
            run += r[x];
            here[x + 1] = above[x + 1] + run;
        }
    }

    // The paper's own brightness at each pixel, for the edge of a shadow: the blurred picture
    // closed (a running maximum, then minimum, over a square of 2 closeRadiusPx + 1), which lifts
    // every dark line narrower than the square to the paper around it but keeps a step in the
    // light where it is. Against the mean alone, the paper just inside a sharp shadow (or beside
    // brighter paper, a page's letterbox) is darker than the mean around it, as a line is.
    const std::vector<uint8_t> lit =
        opt.closeRadiusPx > 0 ? grayClosing(soft, w, h, opt.closeRadiusPx) : std::vector<uint8_t>();

    // Darkness against the local mean and against the paper's own brightness, whichever is less,
    // as a fraction of it (so a shadow, which scales paper and ink alike, changes nothing), ramped
    // into the line's opacity.
    std::vector<uint8_t> alpha(n, 0);
    const int rad = std::max(1, opt.windowPx / 2);
    const float span = std::max(0.01f, opt.solidAt - opt.lineAt);
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - rad), y1 = std::min(h, y + rad + 1);
        const uint32_t* top = &integral[size_t(y0) * (w + 1)];
        const uint32_t* bot = &integral[size_t(y1) * (w + 1)];
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - rad), x1 = std::min(w, x + rad + 1);
            const uint32_t sum = bot[x1] - bot[x0] - top[x1] + top[x0];
            const float mean = float(sum) / float((x1 - x0) * (y1 - y0));
            // The blurred value or the pixel's own, whichever is lighter: a lone dark pixel of noise
            // stays paper, and paper in the crook of a line is not darkened into it.
            const float v = std::max(soft[size_t(y) * w + x], paper.v[size_t(y) * w + x]);
            float a = 0;
            if (v < 40) {
                a = 1;  // ink wider than the window still reads as ink
            } else if (mean > 1) {
                float dark = 1.0f - v / mean;
                if (!lit.empty()) dark = std::min(dark, 1.0f - v / std::max(1.0f, float(lit[size_t(y) * w + x])));
                a = std::clamp((dark - opt.lineAt) / span, 0.0f, 1.0f);
            }
            alpha[size_t(y) * w + x] = uint8_t(a * 255 + 0.5f);
        }
    }
    return alpha;
}

SketchMaker::SketchMaker(GrayPicture paper, const Options& options) : paper_(std::move(paper)), opt_(options) {
    sketch_.width = paper_.width;
    sketch_.height = paper_.height;
}

SketchMaker::~SketchMaker() = default;

// kDone[i] is the share done after step i, so the entry for the last finished step is step_ - 1. A
// step added to or moved in step() needs its entry here changed too.
float SketchMaker::progress() const {
    // Shares of the work, as the steps take on a 12-megapixel photo (bench/import).
    static constexpr float kDone[kSteps] = {0.13f, 0.18f, 0.29f, 0.45f, 0.63f, 0.74f, 0.75f, 0.85f, 1.0f};
    return step_ == 0 ? 0.0f : kDone[step_ - 1];
}

bool SketchMaker::step() {
    const int w = paper_.width, h = paper_.height;
    const size_t n = size_t(w) * h;
    switch (step_) {
        case 0: alpha_ = lineOpacity(paper_, opt_); break;
        case 1: {
            // Specks go.
            mask_.resize(n);
            for (size_t i = 0; i < n; ++i) mask_[i] = alpha_[i] > 0;
            sketch_.specksDropped = dropSpecks(mask_, w, h, opt_.minSpeckPx);
            for (size_t i = 0; i < n; ++i)
                if (!mask_[i]) alpha_[i] = 0;
            break;
        }
        case 2: {
            // Gaps up to closeGapPx wide are closed (a square closing), the closing's pixels drawn
            // solid so they hold colour back like the line's core.
            if (opt_.closeGapPx > 0) {
                const int r = (opt_.closeGapPx + 1) / 2;
                const std::vector<uint8_t> closed = squareFilter(squareFilter(mask_, w, h, r, true), w, h, r, false);
                for (size_t i = 0; i < n; ++i)
                    if (closed[i] && !mask_[i]) {
                        alpha_[i] = 255;
                        ++sketch_.gapPixelsClosed;
                    }
            }
            mask_ = {};
            for (size_t i = 0; i < n; ++i) sketch_.linePixels += alpha_[i] > 0;
            // A picture without lines (blank paper, a photo of a wall) has nothing to colour between.
            if (sketch_.linePixels < std::max<int64_t>(200, int64_t(n) / 5000)) throw ImportError(ImportFault::NoLines);
            regions_ = std::make_unique<assetgen::RegionMapBuilder>(w, h, std::move(alpha_));
            alpha_ = {};
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: regions_->step(); break;
        case 8: {
            regions_->step();
            assetgen::RegionMap map = regions_->take();
            regions_.reset();
            if (map.regions < 2) throw ImportError(ImportFault::NothingEnclosed);
            sketch_.regions = map.regions;
            sketch_.leaks = int(map.finalLeaks.size());
            sketch_.boundary = std::move(map.boundary);
            sketch_.lineAlpha = std::move(map.lineAlpha);
            break;
        }
        default: return false;
    }
    ++step_;
    return step_ < kSteps;
}

Sketch makeSketch(const GrayPicture& paper, const Options& opt) {
    SketchMaker maker(paper, opt);
    while (maker.step()) {
    }
    return maker.take();
}

Sketch importPicture(std::span<const uint8_t> bytes, int width, int height, const Options& options, int64_t maxPixels) {
    return makeSketch(
        fitPage(decodePicture(bytes, kDecodeScale * width, kDecodeScale * height, maxPixels), width, height), options);
}

std::vector<uint8_t> regionMapRgba(const Sketch& s) {
    std::vector<uint8_t> out(s.boundary.size() * 4);
    for (size_t i = 0; i < s.boundary.size(); ++i) {
        // Pure black and white, fully opaque, with no grey in between: a pixel is either boundary
        // or region.
        const uint8_t v = s.boundary[i] ? 0 : 255;
        out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = v;
        out[i * 4 + 3] = 255;
    }
    return out;
}

std::vector<uint8_t> lineArtRgba(const Sketch& s) {
    std::vector<uint8_t> out(s.lineAlpha.size() * 4, 0);
    for (size_t i = 0; i < s.lineAlpha.size(); ++i) {
        // Pixels without line stay all zero. Elsewhere the ink colour is stored at full strength
        // and only alpha varies, so the colour is not multiplied by it.
        if (!s.lineAlpha[i]) continue;
        out[i * 4] = kInk[0];
        out[i * 4 + 1] = kInk[1];
        out[i * 4 + 2] = kInk[2];
        out[i * 4 + 3] = s.lineAlpha[i];
    }
    return out;
}

}  // namespace picture_import
