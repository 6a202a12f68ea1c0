#include "Output.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "codecs/Png.h"

namespace assetgen {

namespace fs = std::filesystem;

Image fromSurface(cairo_surface_t* surface) {
    // Pending drawing has to reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        throw std::runtime_error("internal: picture surface is not ARGB32");
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes and may exceed w * 4, so rows are located by it.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = img.at(x, y);
            // Fully transparent pixels carry no colour, and skipping them avoids dividing by zero
            // below.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            const uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Undoes premultiplication, with a / 2 added to round to nearest: r = 64 at a = 128
            // gives (16320 + 64) / 128 = 128.
            o[0] = uint8_t((r * 255 + a / 2) / a);
            o[1] = uint8_t((g * 255 + a / 2) / a);
            o[2] = uint8_t((b * 255 + a / 2) / a);
            o[3] = uint8_t(a);
        }
    }
    return img;
}

void Output::png(const std::string& path, const Image& image) const {
    if (image.width <= 0 || image.height <= 0) throw std::runtime_error("internal: empty picture for " + path);
    auto bytes = cb::png::encode(image.rgba.data(), image.width, image.height, std::ptrdiff_t(image.width) * 4, {6});
    file(path + ".png", bytes);
}

void Output::png(const std::string& path, cairo_surface_t* surface) const { png(path, fromSurface(surface)); }

void Output::file(const std::string& relative, std::span<const uint8_t> bytes) const {
    static std::atomic<unsigned> counter{0};
    const fs::path target = root_ / relative;
    fs::create_directories(target.parent_path());
    const fs::path tmp =
        target.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot create " + tmp.string());
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp);
            throw std::runtime_error("cannot write " + tmp.string());
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp);
        throw std::runtime_error("cannot move " + tmp.string() + " into place: " + ec.message());
    }
}

void Output::copy(const fs::path& from, const std::string& relative) const {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + from.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) throw std::runtime_error("empty file " + from.string());
    file(relative, bytes);
}

}  // namespace assetgen
