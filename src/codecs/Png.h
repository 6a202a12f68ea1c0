#pragma once
// PNG encoding and decoding of 8-bit RGBA pixels.
// Buffers here hold the top row first, as PNG files do; Texture flips rows to its bottom-up order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace cb::png {

// Largest width or height a decoder accepts; larger headers are refused before any pixel memory.
constexpr uint32_t kMaxDimension = 8192;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};

struct EncodeOptions {
    // 1 (the default): our own deflate (RunDeflate.h), the fastest; on the app's colourings its
    // files are smaller than libdeflate's at level 1 over the same row filters (see the PNG
    // benchmark). 0 and 2..12: libdeflate at that level, no row filter.
    int level = 1;
};

// Encodes width x height RGBA8 pixels. `stride` is the byte distance from one row to the next
// in `rgba`; a negative stride walks the buffer bottom-up (so a bottom-up texture can be encoded
// without a copy by passing a pointer to its last row).
[[nodiscard]] std::vector<uint8_t> encode(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride,
                                          const EncodeOptions& options = {});

class RunDeflateStream;

// encode() at its default level, a slice of rows at a time, for a caller that spreads the work
// over frames; the file is the same bytes. The pixels must stay as they are until take().
class Encoder {
public:
    Encoder(const uint8_t* rgba, int width, int height, std::ptrdiff_t stride);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    // Encodes up to `rows` more rows; true once every row is in.
    bool step(int rows);
    // The whole file (rows not yet encoded are encoded first). Once.
    std::vector<uint8_t> take();

private:
    int width_, height_;
    std::unique_ptr<RunDeflateStream> stream_;
};

// Decodes any non-interlaced PNG (grey, grey+alpha, RGB, RGBA, palette; 1 to 16 bits) to RGBA8.
// Returns false with a message in `error` on any damage: bad signature, CRC, missing chunks,
// oversize header, truncated or corrupt image data.
[[nodiscard]] bool decode(std::span<const uint8_t> bytes, Image& out, std::string* error = nullptr);

// Where decodeInto writes: the file's first (top) row and the byte distance from one row to the
// next; a negative stride fills a bottom-up buffer (pass a pointer to its last row).
struct Target {
    uint8_t* firstRow = nullptr;
    std::ptrdiff_t stride = 0;
};

// The same decoder writing straight into caller memory: `target` is asked for the memory once,
// with the picture's size, after the whole file has been checked and inflated, and every one of
// its width * 4 bytes on each of its height rows is then written (bytes between rows are left
// alone). On failure `target` is never called, so the caller's memory is untouched.
// Both decoders keep their inflate buffer per thread between calls (up to 16 MB) so that a run
// of same-sized pictures does not map fresh memory for each.
[[nodiscard]] bool decodeInto(std::span<const uint8_t> bytes,
                              const std::function<Target(int width, int height)>& target, std::string* error = nullptr);

namespace detail {
struct StepDecoderState;
}

// decodeInto() a slice at a time, for a caller that spreads a large picture over frames: the
// chunks are checked, the image data inflated a slice a step (our own inflater), then the rows'
// filters undone a band a step, into memory of the decoder's own. The rows are to be read only
// once it has finished well; a damaged file fails as decodeInto does. `bytes` must outlive it.
class StepDecoder {
public:
    explicit StepDecoder(std::span<const uint8_t> bytes);
    ~StepDecoder();
    StepDecoder(const StepDecoder&) = delete;
    StepDecoder& operator=(const StepDecoder&) = delete;
    // Works on about `bytes` bytes of the picture; true once finished, well or not. lastWork()
    // tells how much the call did (bytes of the file checked and unfiltered, inflated bytes
    // counting four).
    bool step(size_t bytes);
    [[nodiscard]] size_t lastWork() const { return lastWork_; }
    [[nodiscard]] bool done() const { return done_; }
    [[nodiscard]] bool failed() const { return !error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    // Row `y` from the top: width * 4 bytes of RGBA8, once finished well.
    [[nodiscard]] const uint8_t* row(int y) const;

private:
    bool fail(const char* why);
    std::span<const uint8_t> bytes_;
    std::unique_ptr<detail::StepDecoderState> st_;
    bool phase(size_t budget);
    int width_ = 0, height_ = 0;
    bool done_ = false;
    size_t lastWork_ = 0;
    std::string error_;
};

// Reads only the header: true with width and height when the bytes start like a valid PNG.
[[nodiscard]] bool readSize(std::span<const uint8_t> bytes, int& width, int& height);

// The CRC-32 a chunk carries (over its type and data).
uint32_t crc32(const uint8_t* data, size_t size);

}  // namespace cb::png
