#pragma once
// The shape of one colourable region: one byte per pixel of the region's bounding box, 255 where
// the paper pixel belongs to the region and 0 elsewhere. Reads use the same "alpha above 0 is
// inside" rule as a shape texture, and `toTexture` gives the RGBA picture (opaque white inside,
// transparent black outside) for a caller that needs to draw or inspect it as a texture.
//
// Row 0 is the bottom row, as in textures and paper coordinates.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Assert.h"
#include "render/Texture.h"

class PartMask {
public:
    static constexpr uint8_t kInside = 255;

    // A mask of this size with every pixel outside.
    PartMask(int width, int height);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

    // The alpha a mask texture would hold at (x, y): 255 inside, 0 outside; 0 outside the box.
    [[nodiscard]] uint8_t alpha(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return bytes_[size_t(y) * size_t(width_) + size_t(x)];
    }
    [[nodiscard]] bool inside(int x, int y) const { return alpha(x, y) != 0; }

    // Marks the pixels [x0, x1) of row y as inside. The range must lie within the mask.
    void setRun(int y, int x0, int x1);

    [[nodiscard]] const uint8_t* row(int y) const {
        CB_ASSERT(y >= 0 && y < height_, "row outside the region's mask");
        return bytes_.data() + size_t(y) * size_t(width_);
    }
    [[nodiscard]] const uint8_t* data() const { return bytes_.data(); }
    // Number of pixels inside.
    [[nodiscard]] size_t count() const;
    // Bytes of pixel storage this mask holds.
    [[nodiscard]] size_t byteSize() const { return bytes_.size(); }

    // The mask as an RGBA texture: (255, 255, 255, 255) inside, (0, 0, 0, 0) outside.
    [[nodiscard]] cb::TexturePtr toTexture() const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> bytes_;
};
