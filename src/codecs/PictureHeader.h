#pragma once
// What a PNG or JPEG file says about itself before anything is decoded: its kind, the size its
// header claims, a JPEG's Exif orientation, and whether the file reaches its end (a PNG's last
// chunk fits in it; a JPEG's end marker follows its first scan). The browser's page asks this of
// the module before it lets the browser decode a chosen picture; it feeds the file in pieces, so
// no more than a piece of it is held at once and the reading stops once the answer is known.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cb {

struct PictureHeader {
    enum Kind { None, Png, Jpeg } kind = None;
    uint32_t width = 0, height = 0;  // as the header claims (0: it says none)
    int orientation = 1;             // a JPEG's Exif orientation, 1..8 (1: as stored, or none said)
    bool whole = false;
};

class PictureHeaderReader {
public:
    explicit PictureHeaderReader(uint64_t fileSize) : size_(fileSize), want_(size_t(fileSize < 8 ? fileSize : 8)) {}
    // The file's next bytes, in order, in pieces of any size.
    void feed(std::span<const uint8_t> piece);
    // Nothing the rest of the file holds would change the answer.
    [[nodiscard]] bool done() const { return step_ == Step::Done; }
    [[nodiscard]] const PictureHeader& result() const { return head_; }

private:
    enum class Step { Sniff, PngChunk, JpegMarker, JpegSegment, JpegScan, Done };
    void gathered();
    void moveTo(uint64_t at, Step step, size_t want);
    void scan(std::span<const uint8_t> bytes);

    PictureHeader head_;
    uint64_t size_;
    uint64_t pos_ = 0;  // where the next byte fed lies in the file
    Step step_ = Step::Sniff;
    uint64_t bufAt_ = 0;  // where buf_ starts in the file; a step reads want_ bytes from there
    size_t want_;
    std::vector<uint8_t> buf_;
    bool lastFF_ = false;  // the scan's last byte was 0xFF
};

// The same of a whole file at once.
PictureHeader readPictureHeader(std::span<const uint8_t> file);

}  // namespace cb
