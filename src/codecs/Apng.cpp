#include "codecs/Apng.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "codecs/Png.h"

namespace cb::apng {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t n) {
    put32(out, uint32_t(n));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    put32(out, png::crc32(out.data() + start, n + 4));
}

// The concatenated IDAT data of a PNG our encoder wrote.
std::vector<uint8_t> idatOf(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> z;
    size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const uint32_t len = get32(file.data() + pos);
        if (std::memcmp(file.data() + pos + 4, "IDAT", 4) == 0)
            z.insert(z.end(), file.begin() + std::ptrdiff_t(pos + 8), file.begin() + std::ptrdiff_t(pos + 8 + len));
        pos += 12 + size_t(len);
    }
    return z;
}

}  // namespace

void Writer::AddFrame(const uint8_t* topRow, std::ptrdiff_t stride, IntRect area, int delayMs) {
    if (area.empty() || area.x < 0 || area.y < 0 || area.x + area.w > width_ || area.y + area.h > height_)
        throw std::invalid_argument("an animation frame outside the picture");
    if (frames_.empty() && !(area == IntRect{0, 0, width_, height_}))
        throw std::invalid_argument("the first animation frame must be the whole picture");
    const uint8_t* first = topRow + std::ptrdiff_t(area.y) * stride + std::ptrdiff_t(area.x) * 4;
    frames_.push_back({area, delayMs, idatOf(png::encode(first, area.w, area.h, stride))});
}

void Writer::Extend(int delayMs) {
    if (!frames_.empty()) frames_.back().delayMs += delayMs;
}

std::vector<uint8_t> Writer::Finish(int plays) const {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> d;
    put32(d, uint32_t(width_));
    put32(d, uint32_t(height_));
    d.insert(d.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, not interlaced
    chunk(out, "IHDR", d.data(), d.size());
    d.clear();
    put32(d, uint32_t(frames_.size()));
    put32(d, uint32_t(plays));
    chunk(out, "acTL", d.data(), d.size());
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames_.size(); ++i) {
        const Frame& f = frames_[i];
        d.clear();
        put32(d, sequence++);
        put32(d, uint32_t(f.area.w));
        put32(d, uint32_t(f.area.h));
        put32(d, uint32_t(f.area.x));
        put32(d, uint32_t(f.area.y));
        // The delay in milliseconds, as a fraction of a second.
        put16(d, uint16_t(std::clamp(f.delayMs, 0, 65535)));
        put16(d, 1000);
        d.push_back(0);  // dispose: none (the next frame draws over this one)
        d.push_back(0);  // blend: source (the rectangle replaces what is there)
        chunk(out, "fcTL", d.data(), d.size());
        // Chunks of at most 1 MB of compressed data.
        constexpr size_t kPiece = size_t(1) << 20;
        for (size_t at = 0; at < f.zdata.size() || (at == 0 && f.zdata.empty()); at += kPiece) {
            const size_t n = std::min(kPiece, f.zdata.size() - at);
            if (i == 0) {
                chunk(out, "IDAT", f.zdata.data() + at, n);
            } else {
                d.clear();
                put32(d, sequence++);
                d.insert(d.end(), f.zdata.begin() + std::ptrdiff_t(at), f.zdata.begin() + std::ptrdiff_t(at + n));
                chunk(out, "fdAT", d.data(), d.size());
            }
            if (f.zdata.empty()) break;
        }
    }
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace cb::apng
