#pragma once
// A single-pass zlib stream for PNG image data, made for colourings: flat colours, crayon grain,
// pattern papers and soft brush strokes. Rows where nearly every pixel repeats its left or upper
// neighbour stay unfiltered; other rows get whichever of "sub", "up" and "average" leaves the
// smallest residuals. Matches are taken greedily, the longest of four candidates a byte: the
// pixel to the left, the same bytes one row up, the last match's distance and the two last places
// with the same four bytes (a hash table, told about every place inside short matches). Tokens
// are Huffman coded with codes built for each block of about 32 K tokens. The stream keeps only
// the deflate window's rows of scanlines, never the whole picture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cb::png {

// Filters and compresses width x height RGBA8 rows (`stride` bytes apart, negative for
// bottom-up) into a zlib stream of PNG scanlines (filter byte + row).
[[nodiscard]] std::vector<uint8_t> runDeflateRgba(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride);

// The same stream made a few rows at a time, for a caller that spreads the work over frames; its
// bytes are runDeflateRgba's. The rows must stay as they are until finish().
class RunDeflateStream {
public:
    RunDeflateStream(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride);
    ~RunDeflateStream();
    RunDeflateStream(const RunDeflateStream&) = delete;
    RunDeflateStream& operator=(const RunDeflateStream&) = delete;
    // Filters and compresses up to `count` more rows; true once every row is in.
    bool rows(int count);
    [[nodiscard]] bool done() const;
    // The whole zlib stream (the rows not yet taken are taken first). Once.
    std::vector<uint8_t> finish();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The row filter runDeflateRgba picks for RGBA8 row `cur` of `w` pixels under `prev` (zeros above
// the first row), and that filter applied: `dst` gets the filter byte and the filtered row.
// Public so a benchmark can hand the same scanlines to another deflate.
uint8_t chooseFilter(const uint8_t* cur, const uint8_t* prev, size_t w);
void filterRow(uint8_t f, const uint8_t* cur, const uint8_t* prev, size_t w, uint8_t* dst);

}  // namespace cb::png
