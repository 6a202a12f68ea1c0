#pragma once
// Pictures as the generator hands them to the asset root: straight (not premultiplied) RGBA8,
// top row first. Every file is written to a temporary name and renamed into place, so a failed
// run never leaves half a file behind.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace assetgen {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Copies a cairo ARGB32 surface into straight RGBA.
Image fromSurface(cairo_surface_t* surface);

// The asset root and the atomic writers. Paths are relative to the root and carry no extension
// for pictures ("sketch/0001/a" becomes sketch/0001/a.png).
class Output {
public:
    explicit Output(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }

    void png(const std::string& path, const Image& image) const;
    void png(const std::string& path, cairo_surface_t* surface) const;
    // Any other file, with its extension ("Sound/ButtonClick.wav").
    void file(const std::string& relative, std::span<const uint8_t> bytes) const;
    void copy(const std::filesystem::path& from, const std::string& relative) const;

private:
    std::filesystem::path root_;
};

}  // namespace assetgen
