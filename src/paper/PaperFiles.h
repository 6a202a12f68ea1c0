#pragma once
// Decoding a stored colouring into the paper. Which files a sketch has, and reading its pictures,
// is the sketch library's (library/SketchLibrary.h).
#include <cstdint>
#include <span>
#include <string>

#include "render/Texture.h"

class PaperFiles {
public:
    // Decodes a stored colouring into `paper` when its header declares the paper's size and the
    // whole file decodes; the size is checked before any pixel memory is taken, so a file that
    // declares a huge picture costs nothing. Otherwise returns false with the reason in `why`,
    // and `paper` is left as it was.
    [[nodiscard]] static bool DecodeColouring(std::span<const uint8_t> bytes, cb::Texture& paper, std::string& why);
};
