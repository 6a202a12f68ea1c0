#include "paper/Paper_Files.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Resources.h"

cb::TexturePtr Paper_Files::LoadTexture(const std::string& path) {
    const std::string file = cb::Resources::root() + "/" + path + ".png";
    auto fail = [&](const std::string& why) {
        return cb::ResourceError("resource \"" + path + "\" " + why + " (asset root: " + cb::Resources::root() + ")");
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fail("not found");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto tex = std::make_shared<cb::Texture>(1, 1);
    std::string why;
    if (!tex->loadPng(bytes, &why)) throw fail("does not decode: " + why);
    tex->setName(path);
    tex->upload();
    return tex;
}
