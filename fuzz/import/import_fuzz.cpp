// libFuzzer target for the import's whole way from a file's bytes to a sketch: the PNG and JPEG
// decoders (banded, interlaced, CMYK, Exif turns), fitting, and the sketch's lines and region
// map. Any input either becomes a sketch whose pictures are whole, or is refused with a reason;
// nothing else (a crash, another exception, a sanitizer's report) is allowed.
//
// The paper is small and the pixel limit low so that each run is quick; the limits' own
// arithmetic is the same code at any size.
//   build-fuzz/fuzz/import_fuzz -max_total_time=300 corpus/ fuzz/import/seeds
#include <cstddef>
#include <cstdint>
#include <span>

#include "import/Picture_Import.h"
#include "base/AppState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const cb::AppState state;  // each input starts from nothing the last one left
    constexpr int kW = 161, kH = 104;
    try {
        const picture_import::Sketch s =
            picture_import::importPicture(std::span<const uint8_t>(data, size), kW, kH, {}, 1 << 20);
        const size_t n = size_t(kW) * kH;
        if (s.width != kW || s.height != kH || s.boundary.size() != n || s.lineAlpha.size() != n || s.regions < 2)
            __builtin_trap();
    } catch (const picture_import::ImportError& e) {
        if (!*e.what()) __builtin_trap();  // a refusal always says why
    }
    return 0;
}
