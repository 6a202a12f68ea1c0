#include "paper/Paper_Files.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/Resources.h"

namespace {

struct Ahead {
    std::string path;
    std::string root;
    cb::TexturePtr texture;
    std::optional<cb::ResourceError> error;
};

Ahead& ahead() {
    static Ahead a;
    return a;
}

cb::TexturePtr decodeFile(const std::string& path) {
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

}  // namespace

cb::TexturePtr Paper_Files::LoadTexture(const std::string& path) {
    Ahead& a = ahead();
    if (!a.path.empty() && a.path == path && a.root == cb::Resources::root()) {
        Ahead taken = std::move(a);
        a = Ahead{};
        if (taken.error) throw *taken.error;
        return taken.texture;
    }
    return decodeFile(path);
}

void Paper_Files::Prefetch(const std::string& path) {
    Ahead& a = ahead();
    a = Ahead{};
    a.path = path;
    a.root = cb::Resources::root();
    try {
        a.texture = decodeFile(path);
    } catch (const cb::ResourceError& e) {
        a.error = e;
    }
}

void Paper_Files::DropPrefetch() { ahead() = Ahead{}; }
