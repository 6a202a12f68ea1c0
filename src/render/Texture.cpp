#include "render/Texture.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "os/Log.h"
#include "codecs/Png.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cb {
namespace {

// Paper-sized pictures are megabytes that are written in full right after they are allocated;
// on Linux they are placed on 2 MB boundaries and offered huge pages, so the first writes fault
// in a few large pages instead of thousands of small ones. Elsewhere this is a plain allocation.
[[maybe_unused]] constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

std::unique_ptr<Rgba8, FreePixels> Texture::allocatePixels(std::size_t count) {
    const std::size_t bytes = count * sizeof(Rgba8);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= 2 * kHugePage) {
        void* p = ::operator new(bytes, std::align_val_t(kHugePage));
        ::madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);  // advice only: failure is harmless
        return {static_cast<Rgba8*>(p), {kHugePage}};
    }
#endif
    return {static_cast<Rgba8*>(::operator new(bytes)), {}};
}

static uint64_t nextTextureId() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

Texture::Texture(int width, int height) : id_(nextTextureId()) { resize(width, height); }

void Texture::reshape(int width, int height) {
    ++version_;  // new pixels: whatever was worked out from the old ones is stale
    deferred_.reset();
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    const size_t count = size_t(width_) * size_t(height_);
    if (count != count_ || (count && !pixels_)) {
        pixels_.reset();
        count_ = 0;
        if (count) pixels_ = allocatePixels(count);
        count_ = count;
    }
    pending_ = {};
    changed_ = {};
}

void Texture::resize(int width, int height) { resize(width, height, Rgba8{}); }

void Texture::resize(int width, int height, Rgba8 fill) {
    reshape(width, height);
    fill32(fill);
}

Color Texture::getPixel(int x, int y) const {
    if (count_ == 0) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return toColor(getPixel32(x, y));
}

void Texture::setPixel(int x, int y, const Color& c) {
    if (!contains(x, y)) return;
    setPixel32(x, y, toRgba8(c));
}

std::vector<Color> Texture::getPixels() const {
    std::vector<Color> out(count_);
    const Rgba8* px = data();
    for (size_t i = 0; i < count_; ++i) out[i] = toColor(px[i]);
    return out;
}

void Texture::setPixels(std::span<const Color> colors) {
    size_t n = std::min(colors.size(), count_);
    Rgba8* px = data();
    for (size_t i = 0; i < n; ++i) px[i] = toRgba8(colors[i]);
}

void Texture::fill(const Color& c) { fill32(toRgba8(c)); }

void Texture::fill32(Rgba8 p) { std::fill(data(), data() + count_, p); }

void Texture::upload() { upload({0, 0, width_, height_}); }

void Texture::upload(IntRect changed) {
    ++uploadCount_;
    ++version_;
    int x0 = std::clamp(changed.x, 0, width_), y0 = std::clamp(changed.y, 0, height_);
    int x1 = std::clamp(changed.x + changed.w, 0, width_), y1 = std::clamp(changed.y + changed.h, 0, height_);
    IntRect r{x0, y0, x1 - x0, y1 - y0};
    if (!r.empty()) {
        pending_ = pending_.united(r);
        changed_ = changed_.united(r);
    }
}

IntRect Texture::takeChangedRect() const {
    IntRect r = changed_;
    changed_ = {};
    return r;
}

IntRect Texture::takePendingRect() {
    IntRect r = pending_;
    pending_ = {};
    return r;
}

bool Texture::loadPng(std::span<const uint8_t> bytes, std::string* error) {
    // Called only once the file has decoded: every pixel is written next, top row first.
    auto target = [this](int width, int height) {
        reshape(width, height);
        const size_t row = size_t(width) * 4;
        auto* base = reinterpret_cast<uint8_t*>(data());
        return png::Target{base + size_t(height - 1) * row, -std::ptrdiff_t(row)};
    };
    return png::decodeInto(bytes, target, error);
}

bool Texture::deferPng(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string* error) {
    int w = 0, h = 0;
    if (!bytes || !png::readSize(*bytes, w, h)) {
        if (error) *error = "not a PNG";
        return false;
    }
    reshape(0, 0);
    width_ = w;
    height_ = h;
    count_ = size_t(w) * size_t(h);
    deferred_ = std::move(bytes);
    return true;
}

void Texture::decodeDeferred() const {
    const std::shared_ptr<const std::vector<uint8_t>> bytes = std::move(deferred_);
    deferred_.reset();
    auto& self = const_cast<Texture&>(*this);
    if (!self.pixels_ && count_) self.pixels_ = allocatePixels(count_);
    auto target = [&self](int width, int height) {
        const size_t row = size_t(width) * 4;
        auto* base = reinterpret_cast<uint8_t*>(self.pixels_.get());
        return png::Target{base + size_t(height - 1) * row, -std::ptrdiff_t(row)};
    };
    int w = 0, h = 0;
    std::string why;
    // The header was read when it was deferred; a body of another size is refused here too.
    if (png::readSize(*bytes, w, h) && w == width_ && h == height_ && png::decodeInto(*bytes, target, &why)) return;
    Log::error("picture \"" + name_ + "\" does not decode: " + (why.empty() ? "its size changed" : why));
    if (count_) std::fill(self.pixels_.get(), self.pixels_.get() + count_, Rgba8{});
}

std::vector<uint8_t> Texture::encodePng(int level) const {
    if (count_ == 0) return {};
    const size_t row = size_t(width_) * 4;
    auto* base = reinterpret_cast<const uint8_t*>(data());
    // Start at the top row (the last in memory) and walk down.
    return png::encode(base + size_t(height_ - 1) * row, width_, height_, -std::ptrdiff_t(row), {level});
}

void downscaleInto(const Texture& src, Texture& dst) { downscaleInto(src, dst, {0, 0, dst.width(), dst.height()}); }

IntRect downscaledArea(IntRect a, int sw, int sh, int dw, int dh) {
    if (a.empty() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return {};
    // Destination column i reads source columns from i * sw / dw up to (i + 1) * sw / dw (one at
    // least); one column more on each side covers the rounding.
    const int64_t x0 = int64_t(a.x) * dw / sw - 1, x1 = (int64_t(a.x + a.w) * dw + sw - 1) / sw + 1;
    const int64_t y0 = int64_t(a.y) * dh / sh - 1, y1 = (int64_t(a.y + a.h) * dh + sh - 1) / sh + 1;
    return IntRect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)}.intersected({0, 0, dw, dh});
}

void downscaleInto(const Texture& src, Texture& dst, IntRect area) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    area = area.intersected({0, 0, dw, dh});
    if (area.empty()) return;
    if (sw <= 0 || sh <= 0) {
        for (int y = area.y; y < area.y + area.h; ++y)
            std::fill(dst.data() + size_t(y) * dw + area.x, dst.data() + size_t(y) * dw + area.x + area.w, Rgba8{});
        return;
    }
    // Source columns [x0[i], x0[i + 1]) land in destination column i; never an empty span.
    std::vector<int> x0(size_t(dw) + 1);
    for (int i = 0; i <= dw; ++i) x0[size_t(i)] = int(int64_t(i) * sw / dw);
    struct Sum {
        uint64_t r, g, b, a;
        uint32_t n;
    };
    const int i0 = area.x, i1 = area.x + area.w;
    std::vector<Sum> row(static_cast<size_t>(dw));
    for (int dy = area.y; dy < area.y + area.h; ++dy) {
        const int y0 = int(int64_t(dy) * sh / dh);
        const int y1 = std::max(y0 + 1, int(int64_t(dy + 1) * sh / dh));
        std::fill(row.begin() + i0, row.begin() + i1, Sum{});
        for (int y = y0; y < y1; ++y) {
            const Rgba8* s = src.data() + size_t(y) * sw;
            for (int i = i0; i < i1; ++i) {
                Sum& acc = row[size_t(i)];
                const int a = x0[size_t(i)], b = std::max(a + 1, x0[size_t(i) + 1]);
                for (int x = a; x < b; ++x) {
                    const Rgba8 p = s[x];
                    acc.r += uint32_t(p.r) * p.a;
                    acc.g += uint32_t(p.g) * p.a;
                    acc.b += uint32_t(p.b) * p.a;
                    acc.a += p.a;
                }
                acc.n += uint32_t(b - a);
            }
        }
        Rgba8* d = dst.data() + size_t(dy) * dw;
        for (int i = i0; i < i1; ++i) {
            const Sum& acc = row[size_t(i)];
            if (acc.a == 0) {
                d[i] = {};
                continue;
            }
            auto channel = [&](uint64_t v) { return uint8_t((v + acc.a / 2) / acc.a); };
            d[i] = {channel(acc.r), channel(acc.g), channel(acc.b), uint8_t((acc.a + acc.n / 2) / acc.n)};
        }
    }
}

}  // namespace cb
