#pragma once
// A renderer's picture written as a PNG file: the shared last step of every backend's screenshot.
#include <cstdint>
#include <string>

namespace cb {

// Writes width x height RGBA8 pixels (top row first, `stride` bytes apart) as a PNG file at
// `path`, through a temporary file beside it, so a failed write leaves no half-written picture.
// False, with `error` saying why, when it cannot.
bool writeScreenshot(const std::string& path, const uint8_t* rgba, int width, int height, int stride,
                     std::string* error);

}  // namespace cb
