#include "render/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>
#include "base/AppState.h"

namespace cb {
namespace {
struct Cache {
    std::string root = "assets";
    std::unordered_map<std::string, TexturePtr> textures;
    std::unordered_map<std::string, SpritePtr> sprites;
    std::unordered_map<std::string, std::string> fonts;  // found font files by path
    bool defer = false;
    std::vector<std::weak_ptr<Texture>> waiting;  // deferred pictures, in the order they loaded
    size_t nextWaiting = 0;
};
Cache& cache() { return ownedState<Cache>(); }

std::string fileFor(const std::string& path, const char* ext) { return cache().root + "/" + path + ext; }

[[noreturn]] void missing(const std::string& path, const std::string& why) {
    throw ResourceError("resource \"" + path + "\" " + why + " (asset root: " + cache().root + ")");
}
}  // namespace

void Resources::setRoot(std::string root) {
    cache().root = std::move(root);
    clearCache();
}
const std::string& Resources::root() { return cache().root; }

bool Resources::exists(const std::string& path, const char* extension) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(path, extension), ec);
}

namespace {
// The whole file in one read.
std::vector<uint8_t> readPng(const std::string& path) {
    std::ifstream in(fileFor(path, ".png"), std::ios::binary | std::ios::ate);
    if (!in) missing(path, "is missing");
    const std::streamoff size = in.tellg();
    if (size < 0) missing(path, "cannot be read");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) missing(path, "cannot be read");
    return bytes;
}
}  // namespace

TexturePtr Resources::readTexture(const std::string& path) {
    const std::vector<uint8_t> bytes = readPng(path);
    auto tex = std::make_shared<Texture>(0, 0);
    std::string err;
    if (!tex->loadPng(bytes, &err)) missing(path, "is not a readable PNG: " + err);
    tex->setName(path);
    tex->upload();
    return tex;
}

TexturePtr Resources::loadTexture(const std::string& path) {
    auto& c = cache();
    if (auto it = c.textures.find(path); it != c.textures.end()) return it->second;
    TexturePtr tex;
    if (c.defer) {
        tex = std::make_shared<Texture>(0, 0);
        std::string err;
        if (!tex->deferPng(std::make_shared<const std::vector<uint8_t>>(readPng(path)), &err))
            missing(path, "is not a readable PNG: " + err);
        tex->setName(path);
        tex->upload();
        c.waiting.push_back(tex);
    } else {
        tex = readTexture(path);
    }
    c.textures.emplace(path, tex);
    return tex;
}

SpritePtr Resources::loadSprite(const std::string& path) {
    auto& c = cache();
    if (auto it = c.sprites.find(path); it != c.sprites.end()) return it->second;
    auto s = Sprite::fromTexture(loadTexture(path), path);
    c.sprites.emplace(path, s);
    return s;
}

std::string Resources::fontFile(const std::string& path) {
    // Asked for by every text each frame: a font found once is not looked up again (in the
    // browser each look-up is a walk of the module's file system in script).
    auto& c = cache();
    if (auto it = c.fonts.find(path); it != c.fonts.end()) return it->second;
    if (!exists(path, ".ttf")) missing(path, "is missing");
    return c.fonts.emplace(path, fileFor(path, ".ttf")).first->second;
}

std::string Resources::pictureFile(const std::string& path) { return fileFor(path, ".png"); }

std::string Resources::audioFile(const std::string& path) {
    if (!exists(path, ".wav")) missing(path, "is missing");
    return fileFor(path, ".wav");
}

void Resources::clearCache() {
    cache().textures.clear();
    cache().sprites.clear();
    cache().fonts.clear();
    cache().waiting.clear();
    cache().nextWaiting = 0;
}

void Resources::setDeferredDecoding(bool on) { cache().defer = on; }

bool Resources::decodeNextDeferred() {
    auto& c = cache();
    while (c.nextWaiting < c.waiting.size()) {
        TexturePtr t = c.waiting[c.nextWaiting++].lock();
        if (t && !t->decoded()) {
            (void)t->data();
            return true;
        }
    }
    c.waiting.clear();
    c.nextWaiting = 0;
    return false;
}

}  // namespace cb
