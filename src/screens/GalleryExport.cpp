#include "screens/GalleryExport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/G_Def.h"
#include "services/AndroidBridge.h"
#include "os/Application.h"
#include "store/AtomicFile.h"
#include "store/StoreError.h"

namespace fs = std::filesystem;

cb::TexturePtr GalleryExport::ComposeSketch(const cb::Texture& colouring, const cb::Texture& lineArt) {
    auto out = std::make_shared<cb::Texture>(G_Def::SIZE::PAPER_WIDTH, G_Def::SIZE::PAPER_HEIGHT);
    ComposeInto(colouring, lineArt, *out, {0, 0, out->width(), out->height()});
    return out;
}

void GalleryExport::ComposeInto(const cb::Texture& colouring, const cb::Texture& lineArt, cb::Texture& out,
                                cb::IntRect area) {
    const int w = out.width();
    area = area.intersected({0, 0, w, out.height()});
    if (area.empty()) return;
    // `top` over `bottom` with top's opacity; the result is opaque because the bottom is.
    auto over = [](cb::Rgba8 top, cb::Rgba8& bottom) {
        const int a = top.a, keep = 255 - top.a;
        bottom = {uint8_t((top.r * a + bottom.r * keep + 127) / 255),
                  uint8_t((top.g * a + bottom.g * keep + 127) / 255),
                  uint8_t((top.b * a + bottom.b * keep + 127) / 255), 255};
    };
    const int x0 = area.x, x1 = area.x + area.w;
    for (int y = area.y; y < area.y + area.h; ++y) {
        cb::Rgba8* dst = out.data() + size_t(y) * w;
        std::fill(dst + x0, dst + x1, cb::Rgba8{255, 255, 255, 255});
        // A stored colouring always has the paper's size; a foreign one is laid where it overlaps.
        if (y < colouring.height()) {
            const cb::Rgba8* src = colouring.data() + size_t(y) * colouring.width();
            for (int x = x0; x < std::min(x1, colouring.width()); ++x) over(src[x], dst[x]);
        }
        if (y < lineArt.height()) {
            const cb::Rgba8* src = lineArt.data() + size_t(y) * lineArt.width();
            for (int x = x0; x < std::min(x1, lineArt.width()); ++x)
                if (src[x].a != 0) over(src[x], dst[x]);
        }
    }
}

std::string GalleryExport::FolderPath() {
    if (cb::Application::platform() != cb::RuntimePlatform::Android) {
        const std::string& chosen = cb::Application::exportFolder();
        return chosen.empty() ? "./SaveSketch/" : chosen + "/";
    }
    const std::string& data = cb::Application::persistentDataPath();
    const size_t cut = data.find("Android");
    if (cut == std::string::npos) throw ExportError("no shared storage root in the data path \"" + data + "\"");
    return data.substr(0, cut) + "/DCIM/Colorbook/";
}

std::string GalleryExport::FileName(const cb::DateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "MySketch_%04d-%02d-%02d %02d_%02d_%02d.png", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

namespace {

// The picture goes to a temporary name created exclusively (an existing file or a link planted
// there fails the create, nothing is followed or truncated), then takes the first free one of
// "<name>.png", "<name> (2).png", "<name> (3).png"..: an earlier picture is never replaced. (A
// printed page's PDF the same way, ".pdf".)
std::string writeWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    try {
        return store::AtomicFile::writeFresh(
            [&](int n) { return n == 1 ? path : stem + " (" + std::to_string(n) + ")" + extension; }, bytes);
    } catch (const StoreError& e) {
        throw ExportError(e.what());
    }
}

// An export's temporary file: "MySketch_<time>.png" (or a printed page's ".pdf") +
// ".tmp.<pid>.<n>" (or ".part", as earlier builds named it).
bool isExportLeftover(std::string_view name) {
    if (!name.starts_with("MySketch_")) return false;
    auto end = name.find(".png");
    if (end == std::string_view::npos) end = name.find(".pdf");
    if (end == std::string_view::npos) return false;
    const std::string_view rest = name.substr(end + 4);
    return rest == ".part" || (rest.starts_with(".tmp.") && rest.size() > 5);
}

}  // namespace

int GalleryExport::RemoveLeftovers() {
    std::string folder;
    try {
        folder = FolderPath();
    } catch (const ExportError&) {
        // Without an export folder there is nothing to clean, so start-up goes on.
        return 0;
    }
    return store::AtomicFile::removeLeftovers(folder, isExportLeftover);
}

std::string GalleryExport::Export(const cb::Texture& colouring, const cb::Texture& lineArt) {
    if (cb::Application::platform() == cb::RuntimePlatform::Android && !cb::AndroidBridge::instance())
        throw ExportError("no Android bridge for the media scanner");
    cb::TexturePtr picture = ComposeSketch(colouring, lineArt);
    return Write(picture->encodePng(), FileName(cb::DateTime::now()));
}

std::string GalleryExport::ReplayFileName(const cb::DateTime& when) {
    std::string name = FileName(when);
    return name.insert(name.size() - 4, " replay");
}

std::string GalleryExport::Write(const std::vector<uint8_t>& png, const std::string& name) {
    const bool android = cb::Application::platform() == cb::RuntimePlatform::Android;
    cb::AndroidBridge* bridge = cb::AndroidBridge::instance();
    if (android && !bridge) throw ExportError("no Android bridge for the media scanner");

    const std::string folder = FolderPath();
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) throw ExportError("cannot create the folder \"" + folder + "\"");
    }
    std::string path = writeWhole(folder + name, png);

    if (android) {
        try {
            bridge->sendBroadcast(bridge->newIntent(kScanAction, bridge->parseUri("file://" + path)));
        } catch (const std::exception& e) {
            throw ExportError(std::string("the media scanner was not told: ") + e.what());
        }
    }
    return path;
}
