/*
 * Decodes pictures from the asset root or the data folder, chosen by the path's prefix, and keeps
 * one slot for a picture read ahead. Prefetch fills the slot, a matching LoadTexture empties it,
 * and Read goes past it. Stored colourings take a separate way that reports failure by return
 * value.
 */
#include "paper/Paper_Files.h"

#include <optional>

#include "core/G_Def.h"
#include "paper/PlayMgr.h"
#include "platform/FileRead.h"
#include "platform/Png.h"
#include "store/G_SaveCtr.h"
#include "store/NrbfFormat.h"

#include "platform/Resources.h"

namespace {

// The slot's content: an empty path means nothing is held, otherwise either the picture or the
// error of reading it. The asset root is kept too, so a picture read under another root is not
// handed out.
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

// A person's own pictures live in the data folder, named by PlayMgr::SketchFolder's prefix.
cb::TexturePtr decodeFile(const std::string& path) {
    const std::string prefix = PlayMgr::kImportedFolder;
    if (path.compare(0, prefix.size(), prefix) != 0) return cb::Resources::readTexture(path);
    const std::string file = G_SaveCtr::Instance().t_FilePath + path.substr(prefix.size()) + ".png";
    // Never more than a colouring the store keeps, and only a regular file (a pipe would block).
    std::vector<uint8_t> bytes;
    try {
        bytes = cb::readRegularFile(file, store::nrbf::kMaxSketchBytes);
    } catch (const cb::FileReadError& e) {
        // Turned into the same error type as a missing asset, which is the one Prefetch catches
        // and keeps.
        throw cb::ResourceError("picture \"" + path + "\" cannot be read from the data folder: " + e.what());
    }
    auto tex = std::make_shared<cb::Texture>(0, 0);
    std::string err;
    if (!tex->loadPng(bytes, &err)) throw cb::ResourceError("picture \"" + path + "\" is not a readable PNG: " + err);
    tex->setName(path);
    tex->upload();
    return tex;
}

}  // namespace

cb::TexturePtr Paper_Files::LoadTexture(const std::string& path) {
    Ahead& a = ahead();
    if (!a.path.empty() && a.path == path && a.root == cb::Resources::root()) {
        Ahead taken = std::move(a);
        // The slot is emptied before the error is thrown or the picture returned, so a later load
        // of the same path reads the file again. A request for another path leaves the slot as it
        // is.
        a = Ahead{};
        if (taken.error) throw *taken.error;
        return taken.texture;
    }
    return decodeFile(path);
}

void Paper_Files::Prefetch(const std::string& path) {
    Ahead& a = ahead();
    // Lets go of the earlier picture before decoding, so the slot does not hold it alongside the
    // new one.
    a = Ahead{};
    // Recorded before decoding, so that a failure is also found under this path.
    a.path = path;
    a.root = cb::Resources::root();
    try {
        a.texture = decodeFile(path);
    } catch (const cb::ResourceError& e) {
        a.error = e;
    }
}

cb::TexturePtr Paper_Files::Read(const std::string& path) { return decodeFile(path); }

void Paper_Files::DropPrefetch() { ahead() = Ahead{}; }

bool Paper_Files::DecodeColouring(std::span<const uint8_t> bytes, cb::Texture& paper, std::string& why) {
    int w = 0, h = 0;
    if (!cb::png::readSize(bytes, w, h)) {
        why = "not a PNG picture";
        return false;
    }
    if (w != G_Def::SIZE::PAPER_WIDTH || h != G_Def::SIZE::PAPER_HEIGHT) {
        why = std::to_string(w) + " x " + std::to_string(h) + ", not the paper's size";
        return false;
    }
    std::string error;
    if (!paper.loadPng(bytes, &error)) {
        why = "damaged (" + error + ")";
        return false;
    }
    return true;
}
