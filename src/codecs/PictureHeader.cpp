#include "codecs/PictureHeader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codecs/ExifOrientation.h"

namespace cb {
namespace {

uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

// The start of a frame (C0..CF but the tables and arithmetic-coding conditioning C4, C8, CC):
// its height and width.
bool startsFrame(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

}  // namespace

void PictureHeaderReader::feed(std::span<const uint8_t> piece) {
    size_t i = 0;
    while (i < piece.size() && step_ != Step::Done) {
        const uint64_t at = pos_ + i;
        if (at < bufAt_) {  // skipping to where the next step reads
            i += size_t(std::min<uint64_t>(bufAt_ - at, piece.size() - i));
            continue;
        }
        if (step_ == Step::JpegScan) {
            scan(piece.subspan(i));
            break;
        }
        const size_t take = std::min(want_ - buf_.size(), piece.size() - i);
        buf_.insert(buf_.end(), piece.begin() + std::ptrdiff_t(i), piece.begin() + std::ptrdiff_t(i + take));
        i += take;
        while (step_ != Step::Done && step_ != Step::JpegScan && buf_.size() >= want_) gathered();
    }
    pos_ += piece.size();
}

void PictureHeaderReader::scan(std::span<const uint8_t> bytes) {
    for (const uint8_t b : bytes) {
        // Within the entropy-coded data 0xFF is followed by 0 or a restart marker, so the first
        // FF D9 after the first scan is the end of the picture (later scans of a progressive
        // picture, and anything a camera appends after the end, do not matter).
        if (lastFF_ && b == 0xD9) {
            head_.whole = true;
            step_ = Step::Done;
            return;
        }
        lastFF_ = b == 0xFF;
    }
}

void PictureHeaderReader::moveTo(uint64_t at, Step step, size_t want) {
    step_ = step;
    want_ = want;
    // What was read already from `at` on stays for the next step.
    std::vector<uint8_t> rest;
    if (at >= bufAt_ && at < bufAt_ + buf_.size()) rest.assign(buf_.begin() + std::ptrdiff_t(at - bufAt_), buf_.end());
    buf_ = std::move(rest);
    bufAt_ = at;
    if (step == Step::JpegScan) {
        lastFF_ = false;
        const std::vector<uint8_t> read = std::exchange(buf_, {});
        bufAt_ = at + read.size();  // what was read already is scanned now, the rest as it comes
        if (at >= size_)
            step_ = Step::Done;
        else
            scan(read);
        return;
    }
    if (at + want > size_) step_ = Step::Done;  // the file ends first
}

void PictureHeaderReader::gathered() {
    const uint8_t* b = buf_.data();
    const uint64_t at = bufAt_;
    switch (step_) {
        case Step::Sniff: {
            static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
            if (size_ >= 8 && std::memcmp(b, kPng, 8) == 0) {
                head_.kind = PictureHeader::Png;
                // The first chunk with the header's width and height where the file holds them.
                moveTo(8, Step::PngChunk, size_ >= 24 ? 16 : 8);
            } else if (size_ >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
                head_.kind = PictureHeader::Jpeg;
                moveTo(2, Step::JpegMarker, 4);
            } else {
                step_ = Step::Done;
            }
            return;
        }
        case Step::PngChunk: {
            // The chunks, by their lengths, up to IEND.
            if (at == 8 && want_ == 16 && std::memcmp(b + 4, "IHDR", 4) == 0) {
                head_.width = be32(b + 8);
                head_.height = be32(b + 12);
            }
            const uint64_t next = at + 12 + be32(b);
            if (std::memcmp(b + 4, "IEND", 4) == 0) {
                head_.whole = next <= size_;
                step_ = Step::Done;
                return;
            }
            moveTo(next, Step::PngChunk, 8);
            return;
        }
        case Step::JpegMarker: {
            if (b[0] != 0xFF) {  // not a marker: damaged; the decoder decides
                step_ = Step::Done;
                return;
            }
            const uint8_t m = b[1];
            if (m == 0xFF) return moveTo(at + 1, Step::JpegMarker, 4);  // a fill byte
            if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) return moveTo(at + 2, Step::JpegMarker, 4);
            const uint64_t next = at + 2 + be16(b + 2);
            if (startsFrame(m) && at + 9 <= size_) return moveTo(at, Step::JpegSegment, 9);
            if (m == 0xE1 && at + 10 <= size_)
                return moveTo(at, Step::JpegSegment, size_t(std::max<uint64_t>(10, std::min(size_, next) - at)));
            if (m == 0xDA) return moveTo(next, Step::JpegScan, 0);
            return moveTo(next, Step::JpegMarker, 4);
        }
        case Step::JpegSegment: {
            const uint8_t m = b[1];
            const uint64_t next = at + 2 + be16(b + 2);
            if (startsFrame(m)) {
                head_.height = be16(b + 5);
                head_.width = be16(b + 7);
            } else if (std::memcmp(b + 4, "Exif", 4) == 0) {
                const size_t end = size_t(std::min(size_, next) - at);
                const int o = end > 4 ? exifOrientation(std::span(b + 4, end - 4)) : 0;
                head_.orientation = o ? o : 1;
            }
            return moveTo(next, Step::JpegMarker, 4);
        }
        case Step::JpegScan:
        case Step::Done: return;
    }
}

PictureHeader readPictureHeader(std::span<const uint8_t> file) {
    PictureHeaderReader r(file.size());
    r.feed(file);
    return r.result();
}

}  // namespace cb
