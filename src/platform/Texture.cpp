#include "platform/Texture.h"

#include <algorithm>
#include <cstring>

#include "platform/Png.h"

namespace cb {

Texture::Texture(int width, int height) { resize(width, height); }

void Texture::resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(size_t(width_) * size_t(height_), Rgba8{});
    pending_ = {};
}

Color Texture::getPixel(int x, int y) const {
    if (pixels_.empty()) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return toColor(pixels_[size_t(y) * width_ + x]);
}

void Texture::setPixel(int x, int y, const Color& c) {
    if (!contains(x, y)) return;
    pixels_[size_t(y) * width_ + x] = toRgba8(c);
}

std::vector<Color> Texture::getPixels() const {
    std::vector<Color> out(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) out[i] = toColor(pixels_[i]);
    return out;
}

void Texture::setPixels(std::span<const Color> colors) {
    size_t n = std::min(colors.size(), pixels_.size());
    for (size_t i = 0; i < n; ++i) pixels_[i] = toRgba8(colors[i]);
}

void Texture::fill(const Color& c) { fill32(toRgba8(c)); }

void Texture::fill32(Rgba8 p) { std::fill(pixels_.begin(), pixels_.end(), p); }

void Texture::upload() { upload({0, 0, width_, height_}); }

void Texture::upload(IntRect changed) {
    ++uploadCount_;
    ++version_;
    int x0 = std::clamp(changed.x, 0, width_), y0 = std::clamp(changed.y, 0, height_);
    int x1 = std::clamp(changed.x + changed.w, 0, width_), y1 = std::clamp(changed.y + changed.h, 0, height_);
    IntRect r{x0, y0, x1 - x0, y1 - y0};
    if (!r.empty()) pending_ = pending_.united(r);
}

IntRect Texture::takePendingRect() {
    IntRect r = pending_;
    pending_ = {};
    return r;
}

bool Texture::loadPng(std::span<const uint8_t> bytes, std::string* error) {
    png::Image img;
    if (!png::decode(bytes, img, error)) return false;
    resize(img.width, img.height);
    const size_t row = size_t(img.width) * 4;
    auto* dst = reinterpret_cast<uint8_t*>(pixels_.data());
    for (int y = 0; y < img.height; ++y)
        std::memcpy(dst + size_t(img.height - 1 - y) * row, img.rgba.data() + size_t(y) * row, row);
    return true;
}

std::vector<uint8_t> Texture::encodePng(int level) const {
    if (pixels_.empty()) return {};
    const size_t row = size_t(width_) * 4;
    auto* base = reinterpret_cast<const uint8_t*>(pixels_.data());
    // Start at the top row (the last in memory) and walk down.
    return png::encode(base + size_t(height_ - 1) * row, width_, height_, -std::ptrdiff_t(row), {level});
}

}  // namespace cb
