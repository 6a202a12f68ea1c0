#pragma once
// Our own zlib-stream inflater and checksums, for builds without libdeflate (the browser) and as
// the PNG decoder's inflate path when COLORBOOK_OWN_INFLATE is on.
//
// The inflater decodes deflate data (stored, fixed and dynamic Huffman blocks) inside its zlib
// wrapper and checks the Adler-32 trailer. It never reads outside `in` nor writes outside
// [out, out + capacity); damaged or truncated data is refused, never partly reported as success.
// It is as strict as the format: over-subscribed or incomplete codes (except the single one-bit
// code the format allows), length or distance symbols past the defined ones, a missing end-of-block
// code, distances before the start of the output and preset dictionaries are all refused.
// Bytes after the trailer are ignored, as PNG decoders do.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cb::zlib {

enum class [[nodiscard]] InflateStatus{
    Ok,
    BadData,  // not a valid zlib stream: bad header, bad codes, truncated, checksum mismatch
    NoSpace,  // the stream decodes to more than `capacity` bytes
};

// Inflates the zlib stream in[0, inSize) into out. On Ok, `written` holds the decoded size.
// The bytes of `out` past what a failed call wrote are left alone; the ones it wrote are garbage.
InflateStatus inflate(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity, size_t& written);

// The same for raw deflate data without the zlib wrapper. `consumed`, when given, receives the
// number of input bytes the stream used (the last partial byte counted).
InflateStatus inflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity, size_t& written,
                         size_t* consumed = nullptr);

// inflate() a slice at a time, for a caller that spreads a large stream over frames: each step
// writes about `bytes` more (a match may run a little past), and the last one checks the trailer.
// The whole output stays in `out` (later data refers back to it). Refuses what inflate refuses.
class Inflater {
public:
    Inflater(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    // True once the stream has ended, well or not (status()).
    bool step(size_t bytes);
    [[nodiscard]] bool done() const { return done_; }
    InflateStatus status() const { return status_; }
    [[nodiscard]] size_t written() const { return written_; }

private:
    struct State;
    const uint8_t* in_;
    size_t inSize_;
    std::unique_ptr<State> state_;
    size_t written_ = 0;
    bool done_ = false;
    InflateStatus status_ = InflateStatus::Ok;
};

// Running checksums: pass 1 (Adler-32) or 0 (CRC-32) to start, then the previous result.
uint32_t adler32(uint32_t adler, const uint8_t* data, size_t size);
uint32_t crc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace cb::zlib
