#pragma once
// A PNG file decoded straight to luminance a band of rows at a time, for the import: every
// colour type and bit depth (1 to 16), palettes and tRNS transparency (transparent pixels are
// white paper), interlaced (Adam7) or not, any size within the import's pixel limit. Only the
// luminance picture and two rows of the file's own samples are held: a 40-megapixel 16-bit RGB
// picture costs its 40 MB of luminance, not the 240 MB of its samples.
//
// The constructor walks the chunks (the header, palette and transparency checked, IEND reached)
// and refuses what is not a whole PNG; the image data is inflated as the rows are asked for
// (natively with zlib's streaming inflater; where there is none, the browser build, our own
// inflater takes the stream at once), so damage inside it is found in the band that reaches it.
// Luminance is (77 R + 150 G + 29 B) / 256 of the 8-bit samples (16-bit ones by their high
// byte), blended over white by the alpha: the same as the platform's decoder, pixel for pixel.
#include <cstdint>
#include <memory>
#include <span>

#include "import/Picture_Import.h"

namespace picture_import {

class PngSlices {
public:
    // Throws ImportError: not a PNG, damaged, cut short, or more than maxPixels.
    PngSlices(std::span<const uint8_t> bytes, int64_t maxPixels);
    ~PngSlices();
    PngSlices(const PngSlices&) = delete;
    PngSlices& operator=(const PngSlices&) = delete;

    // Decodes up to `rows` more rows of the file (of all its passes, when interlaced); true once
    // every row is there. Throws ImportError.
    bool read(int rows);
    [[nodiscard]] float done() const;
    [[nodiscard]] int rows() const;  // the file's rows, over all passes
    GrayPicture take();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace picture_import
