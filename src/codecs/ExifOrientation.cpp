#include "codecs/ExifOrientation.h"

#include <cstring>

namespace cb {
namespace {

constexpr int kMaxMarkers = 64;
constexpr uint32_t kMaxEntries = 512;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

}  // namespace

int exifOrientation(std::span<const uint8_t> e) {
    static const uint8_t kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (e.size() < 6 + 8 || std::memcmp(e.data(), kHeader, 6) != 0) return 0;
    const std::span<const uint8_t> t = e.subspan(6);  // the TIFF data; offsets count from here
    bool little;
    if (t[0] == 'I' && t[1] == 'I')
        little = true;
    else if (t[0] == 'M' && t[1] == 'M')
        little = false;
    else
        return 0;
    auto u16 = [&](size_t at, uint32_t& out) {
        if (at > t.size() || t.size() - at < 2) return false;
        out = little ? uint32_t(t[at]) | uint32_t(t[at + 1]) << 8 : uint32_t(t[at]) << 8 | uint32_t(t[at + 1]);
        return true;
    };
    auto u32 = [&](size_t at, uint32_t& out) {
        uint32_t a = 0, b = 0;
        if (!u16(at, a) || !u16(at + 2, b)) return false;
        out = little ? a | b << 16 : a << 16 | b;
        return true;
    };
    uint32_t magic = 0, ifd = 0, count = 0;
    if (!u16(2, magic) || magic != 42 || !u32(4, ifd) || !u16(ifd, count)) return 0;
    if (count > kMaxEntries) count = kMaxEntries;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
        uint32_t tag = 0, type = 0, n = 0, value = 0;
        if (!u16(entry, tag) || !u16(entry + 2, type) || !u32(entry + 4, n) || !u16(entry + 8, value)) return 0;
        if (tag != kOrientationTag) continue;
        if (type != kTypeShort || n != 1) return 0;
        return value >= 1 && value <= 8 ? int(value) : 0;
    }
    return 0;
}

int jpegOrientation(std::span<const uint8_t> b) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return 1;
    size_t p = 2;
    for (int markers = 0; markers < kMaxMarkers; ++markers) {
        // Fill bytes (0xFF runs) may stand before a marker.
        while (p + 1 < b.size() && b[p] == 0xFF && b[p + 1] == 0xFF) ++p;
        if (p + 4 > b.size() || b[p] != 0xFF) return 1;
        const uint8_t m = b[p + 1];
        if (m == 0xDA || m == 0xD9) return 1;         // the image data (or the end) comes first
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {  // markers without a length
            p += 2;
            continue;
        }
        const size_t len = size_t(b[p + 2]) << 8 | b[p + 3];
        if (len < 2 || b.size() - (p + 2) < len) return 1;
        if (m == 0xE1)
            if (const int o = exifOrientation(b.subspan(p + 4, len - 2))) return o;
        p += 2 + len;
    }
    return 1;
}

}  // namespace cb
