// libFuzzer target for the parsers of outside bytes in the engine: the PNG decoder, the script
// parser, our own inflater and the JPEG Exif orientation reader. The first input byte picks the
// parser, so one corpus serves all: odd for a script, 2 (mod 4) for a zlib stream, 4 (mod 8) for
// a JPEG's markers, else a PNG file. The inflater is checked against
// libdeflate: it never accepts what libdeflate refuses nor decodes differently, and what it
// refuses that libdeflate accepts (libdeflate decodes a few invalid codes) zlib refuses too.
//
//   build-fuzz/fuzz/platform_png_fuzz -max_total_time=300 -max_len=65536 corpus/
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "codecs/ExifOrientation.h"
#include "codecs/Inflate.h"
#include "codecs/Png.h"
#include "testing/ScriptPlayer.h"
#include "render/Texture.h"
#include "base/AppState.h"

namespace {

void inflateAgainstPeers(std::span<const uint8_t> z) {
    // Room for what short inputs can expand to, and a second pass with exactly the room needed.
    size_t capacity = std::min<size_t>(z.size() * 64 + 64, size_t(1) << 20);
    std::vector<uint8_t> a(capacity), b(capacity);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (int pass = 0; pass < 2; ++pass) {
        size_t na = 0, nb = 0;
        const bool okA = cb::zlib::inflate(z.data(), z.size(), a.data(), capacity, na) == cb::zlib::InflateStatus::Ok;
        const bool okB =
            libdeflate_zlib_decompress(d, z.data(), z.size(), b.data(), capacity, &nb) == LIBDEFLATE_SUCCESS;
        if (okA && (!okB || na != nb || std::memcmp(a.data(), b.data(), na) != 0)) __builtin_trap();
        if (okB && !okA) {
            uLongf nz = uLongf(capacity);
            if (uncompress(b.data(), &nz, z.data(), uLong(z.size())) == Z_OK) __builtin_trap();
        }
        if (!okA || na == 0) break;
        capacity = na;
    }
    libdeflate_free_decompressor(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cb::AppState state;  // each input starts from nothing the last one left
    if (size == 0) return 0;
    const uint8_t which = data[0];
    std::span<const uint8_t> rest(data + 1, size - 1);
    if (which & 1) {
        std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
        try {
            auto player = cb::ScriptPlayer::fromText(text, "fuzz.txt");
            for (const auto& c : player.commands())
                if (c.line <= 0) __builtin_trap();  // every command knows its line
        } catch (const cb::ScriptError&) {
        }
        return 0;
    }
    if (which & 2) {
        inflateAgainstPeers(rest);
        return 0;
    }
    if (which & 4) {
        const int o = cb::jpegOrientation(rest);
        if (o < 1 || o > 8) __builtin_trap();
        return 0;
    }
    cb::png::Image img;
    std::string error;
    const bool ok = cb::png::decode(rest, img, &error);
    if (ok) {
        // A decoded picture is whole: its size within bounds and every pixel present.
        if (img.width <= 0 || img.height <= 0 || uint32_t(img.width) > cb::png::kMaxDimension ||
            uint32_t(img.height) > cb::png::kMaxDimension ||
            img.rgba.size() != size_t(img.width) * size_t(img.height) * 4)
            __builtin_trap();
        int w = 0, h = 0;
        if (!cb::png::readSize(rest, w, h) || w != img.width || h != img.height) __builtin_trap();
        // What decodes re-encodes and decodes to the same pixels.
        auto again = cb::png::encode(img.rgba.data(), img.width, img.height, std::ptrdiff_t(img.width) * 4);
        cb::png::Image back;
        if (!cb::png::decode(again, back) || back.rgba != img.rgba) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
