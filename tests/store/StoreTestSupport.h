#pragma once
// Helpers for the store tests, the crash-test child and the benchmark: temporary folders, the
// stamp asset G_Data loads on creation, whole-file reads and a fixture that starts every
// singleton the store touches afresh.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/TempDir.h"
#include "core/G_Data.h"
#include "os/Application.h"
#include "os/DateTime.h"
#include "services/GameServices.h"
#include "render/Resources.h"
#include "render/Texture.h"
#include "store/G_SaveCtr.h"
#include "store/G_SaveData.h"

namespace storetest {

namespace fs = std::filesystem;

using TempDir = cbtest::TempDir;

using cbtest::readFile;
using cbtest::writeFile;

// A small PNG: a w x h picture with a few colours.
inline std::vector<uint8_t> smallPng(int w = 8, int h = 6, uint8_t tint = 0) {
    cb::Texture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.setPixel32(x, y, cb::Rgba8{uint8_t(x * 30 + tint), uint8_t(y * 40), uint8_t(tint * 3), 255});
    return t.encodePng();
}

// Writes <root>/menu/palette/texture/01.png, the stamp G_Data loads when it is created.
inline void writeStampAsset(const fs::path& root) {
    fs::create_directories(root / "menu/palette/texture");
    cb::Texture stamp(4, 4);
    stamp.fill32(cb::Rgba8{0, 0, 0, 0});
    stamp.setPixel32(1, 1, cb::Rgba8{255, 255, 255, 255});
    stamp.setPixel32(2, 2, cb::Rgba8{255, 255, 255, 255});
    writeFile(root / "menu/palette/texture/01.png", stamp.encodePng());
}

// Every singleton the store reaches, back to its first-use state.
inline void resetStoreState() {
    G_SaveCtr::ResetForTest();
    G_SaveData::ResetData();
    G_Data::ResetForTest();
    cb::GameServices::resetForTest();
    cb::DateTime::setNowForTest(std::nullopt);
    cb::Application::resetForTest();
}

// The names of the temporary files in `folder` (what a killed save leaves behind).
inline std::vector<std::string> tempFilesIn(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find(".tmp.") != std::string::npos) out.push_back(e.path().filename());
    return out;
}

}  // namespace storetest
