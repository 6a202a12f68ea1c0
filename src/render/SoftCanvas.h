#pragma once
// Drawing straight into a 32-bit picture in memory, for the software renderer: flat rectangles and
// textured rectangles scaled by nearest texel and blended over what is there.
//
// Which texel a window pixel shows depends only on the rectangle being drawn, never on the clip:
// a tile drawn in a partial frame comes out exactly as in a full one, and a rectangle that runs
// far past the window costs only the pixels inside it (no scaled temporary picture).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Math.h"

namespace cb {

// Texels to draw from: texel (x, y), y counted from the top row, is at base[y * rowStep + x].
struct Texels {
    const Rgba8* base = nullptr;
    int width = 0, height = 0;
    std::ptrdiff_t rowStep = 0;
};

// Where a rectangle goes and which part of its texels it shows: texel coordinates (x right, y
// down from the top row) and window pixels; `flipX`/`flipY` mirror the texels in it.
struct TexelQuad {
    float sx0, sx1, sy0, sy1;
    float dx0, dx1, dy0, dy1;
    bool flipX = false, flipY = false;
};

class SoftCanvas {
public:
    // The picture: 32-bit pixels, `pitch` bytes per row, the channels at these byte offsets
    // (alpha < 0: the picture has none).
    void setTarget(uint8_t* pixels, int width, int height, int pitch, int r, int g, int b, int a);
    // Drawing stays inside this rectangle of the picture.
    void setClip(IntRect clip);
    [[nodiscard]] IntRect clip() const { return clip_; }
    // The picture set by setTarget.
    [[nodiscard]] uint8_t* pixels() const { return pixels_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] int pitch() const { return pitch_; }
    // Writes this colour over the clip, replacing what is there.
    void clear(Rgba8 colour);
    // Blends a colour over a rectangle (pixel edges in window pixels).
    void fill(float x0, float y0, float x1, float y1, Rgba8 colour);
    // Blends the texels, multiplied by `tint`, over the rectangle. `silhouette` draws every texel
    // white with its own alpha (outlines).
    void blit(const Texels& texels, const TexelQuad& quad, Rgba8 tint, bool silhouette = false);
    // The texel a pixel shows along one axis of a quad: pixel i of a rectangle whose pixel edges
    // are [d0, d1) and texel edges [s0, s1) (mirrored when `flip`) in a picture `size` texels
    // long; blit draws by this rule.
    static int texelOf(int i, float d0, float d1, float s0, float s1, bool flip, int size);
    // The first and one-past-last pixels whose centres fall in [lo, hi), cut to [clipLo, clipHi).
    static void span(float lo, float hi, int clipLo, int clipHi, int& first, int& last);
    // A turned (or sheared) rectangle: corners `p` in window pixels (bottom-left, bottom-right,
    // top-right, top-left), `texel` the texel coordinates at each (null texels: a flat colour).
    // A pixel is drawn when its centre lies inside, with the texel under its centre.
    void turned(const Texels* texels, const Vec2 p[4], const Vec2 texel[4], Rgba8 tint, bool silhouette = false);

private:
    // Blends a colour over pixels [X0, X1) x [Y0, Y1), inside the clip.
    void fillPixels(int X0, int X1, int Y0, int Y1, Rgba8 colour);
    // Whether the texels the last tables pick (columns_ x rows_) are all one, and which.
    bool uniform(const Texels& texels, Rgba8& texel) const;
    // Blends the texels `cols` picks from a row over n pixels, untinted (a scaled picture).
    void scaledRow(uint32_t* d, const Rgba8* src, const int* cols, int n) const;
    // Whether n texels in a row are all clear, all opaque or neither.
    enum class Alphas { Clear, Opaque, Mixed };
    static Alphas alphasOf(const Rgba8* s, int n);
    // Blends n texels in a row over n pixels of a picture in Rgba8's byte order, untinted.
    static void copyRun(uint32_t* d, const Rgba8* s, int n);
    // Blends one texel (times `tint` unless `plain`) over a pixel.
    void blendTexel(uint32_t& pixel, Rgba8 texel, Rgba8 tint, bool plain, bool silhouette) const;
    // A pixel of the picture from its channels.
    [[nodiscard]] uint32_t pack(unsigned r, unsigned g, unsigned b, unsigned a) const;
    uint8_t* pixels_ = nullptr;
    bool rgbaOrder_ = true;  // the picture's bytes are in Rgba8's order
    int width_ = 0, height_ = 0, pitch_ = 0;
    int r_ = 0, g_ = 1, b_ = 2, a_ = 3;
    IntRect clip_;
    std::vector<int> columns_, rows_;  // reused: the texel of each pixel column and row
    std::vector<Rgba8> gathered_;      // reused: a stretched row's texels, one per pixel
};

}  // namespace cb
