#include "library/SketchLibrary.h"

#include <filesystem>
#include <set>

#include "core/G_Data.h"
#include "library/ImportedSketches.h"
#include "os/FileRead.h"
#include "os/Log.h"
#include "render/Resources.h"
#include "store/FinishMarks.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"
#include "store/NrbfFormat.h"
#include "store/StoreError.h"
#include "base/AppState.h"

namespace {

struct Ahead {
    std::string path;  // PicturePath of what was read ahead
    std::string root;  // the asset root it was read under
    cb::TexturePtr texture;
    std::optional<cb::ResourceError> error;
};

struct State {
    Ahead ahead;
    // One's own pictures whose colouring in G_Data failed to reach its file.
    std::set<SketchRef> unwritten;
};

State& state() { return cb::ownedState<State>(); }

const char* suffix(SketchLibrary::Picture p) { return p == SketchLibrary::Picture::Map ? "a" : "b"; }

std::string ownFileName(SketchRef ref, SketchLibrary::Picture p) {
    return p == SketchLibrary::Picture::Map ? ImportedSketches::MapFileName(ref.Value())
                                            : ImportedSketches::LineFileName(ref.Value());
}

cb::TexturePtr decode(SketchRef ref, SketchLibrary::Picture p) {
    if (!ref.IsOwn()) return cb::Resources::readTexture(SketchLibrary::PicturePath(ref, p));
    const std::string name = ownFileName(ref, p);
    // Never more than a colouring the store keeps, and only a regular file (a pipe would block).
    std::vector<uint8_t> bytes;
    try {
        bytes = cb::readRegularFile(SketchLibrary::DataFolder() + name, store::nrbf::kMaxSketchBytes);
    } catch (const cb::FileReadError& e) {
        throw cb::ResourceError("picture \"" + name + "\" cannot be read from the data folder: " + e.what());
    }
    auto tex = std::make_shared<cb::Texture>(0, 0);
    std::string err;
    if (!tex->loadPng(bytes, &err)) throw cb::ResourceError("picture \"" + name + "\" is not a readable PNG: " + err);
    tex->setName(name);
    tex->upload();
    return tex;
}

}  // namespace

std::string SketchLibrary::BookFolder(int n) {
    return std::string("sketch/00") + (n <= 9 ? "0" : "") + std::to_string(n) + "/";
}

std::string SketchLibrary::PicturePath(SketchRef ref, Picture picture) {
    if (ref.IsOwn()) return DataFolder() + ownFileName(ref, picture);
    return BookFolder(ref.Value()) + suffix(picture);
}

const std::string& SketchLibrary::DataFolder() { return G_SaveCtr::Instance().t_FilePath; }

cb::TexturePtr SketchLibrary::LoadPicture(SketchRef ref, Picture picture) {
    Ahead& a = state().ahead;
    if (a.texture || a.error)
        if (a.path == PicturePath(ref, picture) && a.root == cb::Resources::root()) {
            Ahead taken = std::move(a);
            a = Ahead{};
            if (taken.error) throw *taken.error;
            return taken.texture;
        }
    return decode(ref, picture);
}

void SketchLibrary::Prefetch(SketchRef ref, Picture picture) {
    Ahead& a = state().ahead;
    a = Ahead{};
    a.path = PicturePath(ref, picture);
    a.root = cb::Resources::root();
    try {
        a.texture = decode(ref, picture);
    } catch (const cb::ResourceError& e) {
        a.error = e;
    }
}

cb::TexturePtr SketchLibrary::ReadPicture(SketchRef ref, Picture picture) { return decode(ref, picture); }

std::string SketchLibrary::PictureFile(SketchRef ref, Picture picture) {
    return ref.IsOwn() ? DataFolder() + ownFileName(ref, picture)
                       : cb::Resources::pictureFile(PicturePath(ref, picture));
}

void SketchLibrary::DropPrefetch() { state().ahead = Ahead{}; }

Sketch_Info& SketchLibrary::Record(SketchRef ref) {
    auto& sketches = G_Data::Instance().arrSketch;
    if (ref.IsOwn() && sketches.size() < size_t(ref.Number())) sketches.resize(size_t(ref.Number()));
    return sketches.at(size_t(ref.Index()));
}

std::optional<std::vector<uint8_t>> SketchLibrary::Colouring(SketchRef ref) {
    const auto& sketches = G_Data::Instance().arrSketch;
    const size_t index = size_t(ref.Index());
    if (!ref.IsOwn()) return index < sketches.size() ? sketches[index].txbyte : std::nullopt;
    if (state().unwritten.count(ref) && index < sketches.size() && sketches[index].txbyte)
        return sketches[index].txbyte;
    return ImportedSketches::ReadColouring(DataFolder(), ref.Value());
}

void SketchLibrary::StoreColouring(SketchRef ref) {
    const int index = ref.Index();
    if (!ref.IsOwn()) return G_SaveCtr::Instance().SavePaper(index);
    // A person's own picture keeps its colouring beside its line art, never locked.
    const auto& bytes = G_Data::Instance().arrSketch.at(size_t(index)).txbyte;
    if (!bytes) return;
    auto& histories = HistoryCtr::Instance();
    histories.Stamp(index);
    std::optional<std::vector<uint8_t>> history;
    if (histories.IsDirty(index)) history = histories.TakeForWrite(index)->Encode();
    std::string historyError;
    try {
        HistoryCtr::WritePair(
            histories.PathOf(index), history ? &*history : nullptr,
            [&] { ImportedSketches::WriteColouring(DataFolder(), ref.Value(), *bytes); }, historyError);
    } catch (...) {
        state().unwritten.insert(ref);  // readers keep to memory until a write succeeds
        if (history) histories.WriteFailed(index);
        throw;
    }
    state().unwritten.erase(ref);
    if (!historyError.empty()) {
        histories.WriteFailed(index);
        cb::Log::error("undo history not stored: " + historyError);
    }
}

std::function<void(const std::vector<uint8_t>&)> SketchLibrary::ColouringWriter(SketchRef ref) {
    const std::string folder = DataFolder();
    if (ref.IsOwn()) {
        const int k = ref.Value();
        return [folder, k](const std::vector<uint8_t>& png) { ImportedSketches::WriteColouring(folder, k, png); };
    }
    // A failure to make the file ready goes with the writer, so the paper is still encoded into
    // memory and the failure comes back as any other.
    std::string path;
    std::optional<StoreError> unready;
    try {
        path = G_SaveCtr::Instance().PrepareSketchWrite(ref.Index());
    } catch (const StoreError& e) {
        unready = e;
    }
    return [path, unready](const std::vector<uint8_t>& png) {
        if (unready) throw *unready;
        Sketch_Info info;
        info.txbyte = png;
        G_SaveCtr::BinarySerialize(info, path);
    };
}

void SketchLibrary::Written(SketchRef ref, bool written) {
    if (!ref.IsOwn()) return G_SaveCtr::Instance().SketchWritten(ref.Index(), written);
    if (written)
        state().unwritten.erase(ref);
    else
        state().unwritten.insert(ref);
}

bool SketchLibrary::Unwritten(SketchRef ref) { return state().unwritten.count(ref) > 0; }

void SketchLibrary::StoreUnwritten() {
    const std::set<SketchRef> unwritten = state().unwritten;
    for (const SketchRef ref : unwritten) {
        try {
            StoreColouring(ref);
        } catch (const std::exception& e) {
            cb::Log::error("a save of sketch " + ref.Format() + " that failed before failed again: " + e.what());
        }
    }
}

bool SketchLibrary::Remove(SketchRef ref) {
    if (!ref.IsOwn()) return false;
    const int k = ref.Value();
    const std::string& folder = DataFolder();
    ImportedSketches::Remove(folder, k);
    std::error_code ec;
    if (std::filesystem::exists(folder + ImportedSketches::RecordFileName(k), ec)) {
        cb::Log::error("removing picture " + std::to_string(k) + " failed: its record is still in " + folder);
        return false;
    }
    HistoryCtr::Instance().Forget(ref.Index());
    state().unwritten.erase(ref);
    FinishMarks::Instance().Forget(ref.Number());
    auto& sketches = G_Data::Instance().arrSketch;
    if (size_t(ref.Index()) < sketches.size()) sketches[size_t(ref.Index())] = Sketch_Info{};
    return true;
}

void SketchLibrary::ResetForTest() { state() = State{}; }
