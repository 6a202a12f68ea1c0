// libFuzzer target for the parsers of outside bytes in the engine: the PNG decoder and the
// script parser. The first input byte picks the parser, so one corpus serves both.
//
//   build-fuzz/fuzz/platform_png_fuzz -max_total_time=300 -max_len=65536 corpus/
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Png.h"
#include "platform/ScriptPlayer.h"
#include "platform/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
