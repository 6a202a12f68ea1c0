#include "platform/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace cb {
namespace {
struct Cache {
    std::string root = "assets";
    std::unordered_map<std::string, TexturePtr> textures;
    std::unordered_map<std::string, SpritePtr> sprites;
};
Cache& cache() {
    static Cache c;
    return c;
}

std::string fileFor(const std::string& path, const char* ext) { return cache().root + "/" + path + ext; }

[[noreturn]] void missing(const std::string& path, const std::string& why) {
    throw ResourceError("resource \"" + path + "\" " + why + " (asset root: " + cache().root + ")");
}
}  // namespace

void Resources::setRoot(std::string root) {
    cache().root = std::move(root);
    // Cache keys do not include the root, so entries from the old root would otherwise be returned
    // for the new one.
    clearCache();
}
const std::string& Resources::root() { return cache().root; }

bool Resources::exists(const std::string& path, const char* extension) {
    // With an error_code a failing file query does not throw; it counts as not existing.
    std::error_code ec;
    return std::filesystem::is_regular_file(fileFor(path, extension), ec);
}

TexturePtr Resources::readTexture(const std::string& path) {
    // Opening at the end makes tellg() give the file size.
    std::ifstream in(fileFor(path, ".png"), std::ios::binary | std::ios::ate);
    if (!in) missing(path, "is missing");
    // One read of the whole file.
    const std::streamoff size = in.tellg();
    if (size < 0) missing(path, "cannot be read");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file skips the read and goes to loadPng as zero bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) missing(path, "cannot be read");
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
    TexturePtr tex = readTexture(path);
    // A throw above leaves no entry, so the next call tries the file again.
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
    if (!exists(path, ".ttf")) missing(path, "is missing");
    return fileFor(path, ".ttf");
}

std::string Resources::pictureFile(const std::string& path) { return fileFor(path, ".png"); }

std::string Resources::audioFile(const std::string& path) {
    if (!exists(path, ".wav")) missing(path, "is missing");
    return fileFor(path, ".wav");
}

void Resources::clearCache() {
    cache().textures.clear();
    cache().sprites.clear();
}

}  // namespace cb
