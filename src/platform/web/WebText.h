#pragma once
// Text set by the browser's canvas text engine in the app's own font files (registered with the
// page from the asset bundle before the first frame), as white RGBA pixels, top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace cb::web {

struct TextPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

// The size `text` takes in `fontFile` at `pixelSize`, wrapped at `wrapWidth` (0: only at line
// breaks).
void measureText(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth, int& width,
                 int& height);
// The text's pixels; `align` places wrapped lines: 0 left, 1 centre, 2 right.
TextPixels renderText(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth, int align);

}  // namespace cb::web
