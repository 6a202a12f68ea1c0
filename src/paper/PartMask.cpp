#include "paper/PartMask.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

PartMask::PartMask(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("a region mask needs a positive size");
    bytes_.assign(size_t(width) * size_t(height), 0);
}

void PartMask::setRun(int y, int x0, int x1) {
    if (x1 <= x0) return;
    CB_ASSERT(y >= 0 && y < height_ && x0 >= 0 && x1 <= width_, "run outside the region's mask");
    std::memset(bytes_.data() + size_t(y) * size_t(width_) + size_t(x0), kInside, size_t(x1 - x0));
}

size_t PartMask::count() const {
    return size_t(std::count_if(bytes_.begin(), bytes_.end(), [](uint8_t b) { return b != 0; }));
}

cb::TexturePtr PartMask::toTexture() const {
    auto tex = std::make_shared<cb::Texture>(width_, height_);
    cb::Rgba8* out = tex->data();
    for (size_t i = 0; i < bytes_.size(); ++i)
        out[i] = bytes_[i] ? cb::Rgba8{255, 255, 255, 255} : cb::Rgba8{0, 0, 0, 0};
    tex->upload();
    return tex;
}
