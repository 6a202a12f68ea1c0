#include "paper/Paper_Files.h"

#include <optional>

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

cb::TexturePtr decodeFile(const std::string& path) { return cb::Resources::readTexture(path); }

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
