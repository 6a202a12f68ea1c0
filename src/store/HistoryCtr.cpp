#include "store/HistoryCtr.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/G_Data.h"
#include "os/Log.h"
#include "render/Texture.h"
#include "store/AtomicFile.h"
#include "store/G_SaveCtr.h"

namespace {

constexpr int kW = G_Def::SIZE::PAPER_WIDTH;
constexpr int kH = G_Def::SIZE::PAPER_HEIGHT;
// Room for the header and the per-step records on top of the steps' pictures.
constexpr size_t kFileSlack = size_t(64) << 10;

bool validIndex(int index) { return index >= 0 && index < int(G_Def::MAX::SKETCH + G_Def::MAX::IMPORT); }

// The file's bytes, or nothing when there is no file. Throws for a file that cannot be a
// history (not a regular file, larger than `maxBytes`) or cannot be read.
std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw std::runtime_error(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("not a regular file");
    if (uint64_t(st.st_size) > maxBytes)
        throw std::runtime_error(std::to_string(st.st_size) + " bytes, more than a history may hold (" +
                                 std::to_string(maxBytes) + ")");
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) throw std::runtime_error(std::strerror(errno));
    std::vector<uint8_t> bytes(size_t(st.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fgetc(f.get()) != EOF)
        throw std::runtime_error("the file changed while it was read");
    return bytes;
}

}  // namespace

std::string HistoryCtr::HistoryFileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Sketch%03d.undo", index);
    return name;
}

uint64_t HistoryCtr::PictureHash(const Sketch_Info& info) {
    return info.txbyte ? SketchHistory::Hash64(*info.txbyte) : 0;
}

std::string HistoryCtr::PathOf(int index) const { return G_SaveCtr::Instance().t_FilePath + HistoryFileName(index); }

bool HistoryCtr::IsLoaded(int index) const { return validIndex(index) && arrHistory[size_t(index)].has_value(); }

size_t HistoryCtr::MemoryBytes() const {
    size_t n = 0;
    for (const auto& h : arrHistory)
        if (h) n += h->Bytes();
    return n;
}

void HistoryCtr::SetAside(int index, const std::string& why) {
    const std::string path = PathOf(index);
    ++nSetAside;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        cb::Log::error("undo history of sketch " + std::to_string(index + 1) + " dropped: " + why);
        return;
    }
    const std::string aside = path + ".bad";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        cb::Log::error("undo history " + path + " set aside as " + aside + ": " + why);
    else
        cb::Log::error("undo history " + path + " not used (" + why +
                       "); it could not be renamed: " + std::strerror(errno));
}

void HistoryCtr::Recover(int index, uint64_t picture) {
    const std::string path = PathOf(index);
    const size_t maxBytes = limits.nMaxFileBytes + kFileSlack;
    // The hash a history file ends in, or nothing when it is missing or does not read.
    auto endsIn = [&](const std::string& file, std::vector<uint8_t>* keep) -> std::optional<uint64_t> {
        try {
            auto bytes = readFile(file, maxBytes);
            if (!bytes) return std::nullopt;
            const uint64_t hash = SketchHistory::Decode(*bytes, kW, kH, maxBytes).nPictureHash;
            if (keep) *keep = std::move(*bytes);
            return hash;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (endsIn(path, nullptr) == picture) return;
    std::vector<uint8_t> waiting;
    if (endsIn(path + kNextSuffix, &waiting) != picture) return;
    // The colouring was replaced and the kill came before its history was: the history that
    // waited for it takes its name.
    try {
        store::AtomicFile::write(path, waiting);
        cb::Log::info("undo history of sketch " + std::to_string(index + 1) + " finished from " + path + kNextSuffix);
    } catch (const std::exception& e) {
        cb::Log::error("undo history " + path + kNextSuffix + " could not take its place: " + e.what());
    }
}

void HistoryCtr::Load(int index) {
    auto& h = arrHistory[size_t(index)];
    const uint64_t picture = PictureHash(G_Data::Instance().arrSketch.at(size_t(index)));
    Recover(index, picture);
    h.emplace();
    h->nPictureHash = picture;
    const std::string path = PathOf(index);
    try {
        auto bytes = readFile(path, limits.nMaxFileBytes + kFileSlack);
        if (!bytes) return;
        SketchHistory read = SketchHistory::Decode(*bytes, kW, kH, limits.nMaxFileBytes + kFileSlack);
        if (read.nPictureHash != picture) {
            SetAside(index, "it ends in another picture than the stored colouring");
            return;
        }
        for (auto& s : read.listStep) s.nSerial = ++nSerial;
        read.bDirty = false;
        *h = std::move(read);
    } catch (const std::exception& e) {
        SetAside(index, e.what());
        return;
    }
    ApplyCaps(index);
}

SketchHistory& HistoryCtr::Get(int index) {
    if (!validIndex(index)) throw std::out_of_range("history of sketch index " + std::to_string(index));
    auto& h = arrHistory[size_t(index)];
    if (!h) Load(index);
    return *h;
}

SketchHistory& HistoryCtr::Open(int index) {
    if (!validIndex(index)) throw std::out_of_range("history of sketch index " + std::to_string(index));
    auto& h = arrHistory[size_t(index)];
    if (!h) {
        Load(index);
    } else if (h->nPictureHash != PictureHash(G_Data::Instance().arrSketch.at(size_t(index)))) {
        // The stored colouring changed behind the history's back (read again from the files).
        Discard(index, "the stored colouring is not the one it ends in");
    }
    return *h;
}

void HistoryCtr::Discard(int index, const std::string& why) {
    if (!validIndex(index)) return;
    auto& h = arrHistory[size_t(index)];
    SetAside(index, why);
    if (!h) h.emplace();
    h->Clear();
    h->bDirty = true;
    h->nPictureHash = PictureHash(G_Data::Instance().arrSketch.at(size_t(index)));
}

void HistoryCtr::Forget(int index) {
    if (validIndex(index)) arrHistory[size_t(index)].reset();
}

bool HistoryCtr::Record(int index, PaperStep step) {
    if (step.empty()) return false;
    SketchHistory& h = Get(index);
    step.nSerial = ++nSerial;
    const uint64_t serial = step.nSerial;
    h.Push(std::move(step));
    ApplyCaps(index);
    return h.CanUndo() && h.listStep[h.nApplied - 1].nSerial == serial;
}

void HistoryCtr::ApplyCaps(int index) {
    SketchHistory& h = *arrHistory[size_t(index)];
    size_t fileBytes = 0;
    for (const auto& s : h.listStep) fileBytes += s.png.size() + 20;
    while (!h.listStep.empty() && (h.listStep.size() > limits.nMaxSteps || fileBytes > limits.nMaxFileBytes)) {
        const PaperStep& going = h.nApplied > 0 ? h.listStep.front() : h.listStep.back();
        fileBytes -= going.png.size() + 20;
        h.DropOldest();
    }
    // All histories together: the oldest step of any sketch goes first.
    while (MemoryBytes() > limits.nMaxMemoryBytes) {
        SketchHistory* oldest = nullptr;
        for (auto& other : arrHistory)
            if (other && !other->listStep.empty() && (!oldest || other->OldestSerial() < oldest->OldestSerial()))
                oldest = &*other;
        if (!oldest) break;
        oldest->DropOldest();
    }
}

void HistoryCtr::RecordClear(int index) {
    Open(index);
    const auto& stored = G_Data::Instance().arrSketch.at(size_t(index)).txbyte;
    if (!stored) return;
    cb::Texture before(kW, kH);
    std::string why;
    if (!before.loadPng(*stored, &why) || before.width() != kW || before.height() != kH) {
        cb::Log::error("clearing sketch " + std::to_string(index + 1) +
                       ": the stored colouring does not decode to the paper, so the clear cannot be undone (" + why +
                       ")");
        return;
    }
    cb::Texture white(kW, kH);
    white.fill32({255, 255, 255, 255});
    Record(index, PaperStep::Diff(before.data(), white.data(), kW, kH, kW, {0, 0, kW, kH}));
}

void HistoryCtr::Stamp(int index) {
    if (!IsLoaded(index)) return;
    auto& h = *arrHistory[size_t(index)];
    const uint64_t picture = PictureHash(G_Data::Instance().arrSketch.at(size_t(index)));
    if (picture != h.nPictureHash) h.bDirty = true;
    h.nPictureHash = picture;
}

void HistoryCtr::WritePair(const std::string& path, const std::vector<uint8_t>* history,
                           const std::function<void()>& writeColouring, std::string& historyError) {
    const std::string next = path + kNextSuffix;
    bool waiting = false;
    if (history) {
        try {
            store::AtomicFile::write(next, *history);
            waiting = true;
        } catch (const std::exception& e) {
            historyError = e.what();
        }
    }
    // A waiting history that does not end in the stored colouring is never used, so a failure
    // here leaves nothing to clear up.
    writeColouring();
    if (!waiting) return;
    // The history under its own name: a second name for the file that waited where the folder
    // has hard links, a copy where it has none. The waiting one stays, so no file the browser's
    // storage is copying goes away under it.
    try {
        if (!store::AtomicFile::linkOver(next, path)) store::AtomicFile::write(path, *history);
    } catch (const std::exception& e) {
        historyError = e.what();
    }
}

std::optional<SketchHistory> HistoryCtr::TakeForWrite(int index) {
    if (!IsLoaded(index)) return std::nullopt;
    auto& h = *arrHistory[size_t(index)];
    std::optional<SketchHistory> copy = h;
    h.bDirty = false;
    return copy;
}

void HistoryCtr::WriteFailed(int index) {
    if (IsLoaded(index)) arrHistory[size_t(index)]->bDirty = true;
}

void HistoryCtr::Stored(int index, uint64_t picture) {
    if (IsLoaded(index)) arrHistory[size_t(index)]->nPictureHash = picture;
}
