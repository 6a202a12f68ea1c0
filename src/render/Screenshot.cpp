#include "render/Screenshot.h"

#include <cstdio>
#include <fstream>

#include "codecs/Png.h"

namespace cb {

bool writeScreenshot(const std::string& path, const uint8_t* rgba, int width, int height, int stride,
                     std::string* error) {
    const std::vector<uint8_t> bytes = png::encode(rgba, width, height, stride);
    const std::string tmp = path + ".tmp";
    bool written = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        written = bool(out);
    }
    if (written && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    if (error) *error = "cannot write " + path;
    std::remove(tmp.c_str());
    return false;
}

}  // namespace cb
