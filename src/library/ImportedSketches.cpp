#include "library/ImportedSketches.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <span>

#include "core/G_Def.h"
#include "os/DateTime.h"
#include "os/FileRead.h"
#include "codecs/Json.h"
#include "os/Log.h"
#include "os/StorageSync.h"
#include "store/AtomicFile.h"
#include "store/HistoryCtr.h"
#include "store/NrbfFormat.h"
#include "store/StoreError.h"

namespace {

std::string numbered(const char* pattern, int k) {
    char name[40];
    std::snprintf(name, sizeof name, pattern, k);
    return name;
}

// A record is a few dozen bytes; anything larger, or not a regular file (a pipe would block the
// read), is no record.
constexpr size_t kMaxRecordBytes = 64 * 1024;

bool readText(const std::string& path, std::string& out) {
    try {
        const std::vector<uint8_t> bytes = cb::readRegularFile(path, kMaxRecordBytes);
        out.assign(bytes.begin(), bytes.end());
        return true;
    } catch (const cb::FileReadError&) {
        return false;
    }
}

// The names in a folder, read once: the numbers' files are looked up in it, not asked of the file
// system one by one (99 numbers, six files each; in the browser each look-up walks the module's
// folders in script, some 30 ms of a start on one core).
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

}  // namespace

std::string ImportedSketches::MapFileName(int k) { return numbered("Picture%03da.png", k); }
std::string ImportedSketches::LineFileName(int k) { return numbered("Picture%03db.png", k); }
std::string ImportedSketches::RecordFileName(int k) { return numbered("Picture%03d.json", k); }
std::string ImportedSketches::ColouringFileName(int k) { return numbered("Picture%03dc.png", k); }
std::string ImportedSketches::HistoryFileName(int k) { return HistoryCtr::HistoryFileName(G_Def::MAX::SKETCH + k - 1); }
// The history as it waits for its colouring to be written (HistoryCtr::WritePair).
std::string ImportedSketches::WaitingHistoryFileName(int k) { return HistoryFileName(k) + HistoryCtr::kNextSuffix; }

std::optional<std::vector<uint8_t>> ImportedSketches::ReadColouring(const std::string& folder, int k) {
    // At most what the store keeps of one of the twelve's colourings.
    try {
        return cb::readRegularFile(folder + ColouringFileName(k), store::nrbf::kMaxSketchBytes);
    } catch (const cb::FileReadError&) {
        return std::nullopt;
    }
}

void ImportedSketches::WriteColouring(const std::string& folder, int k, const std::vector<uint8_t>& png) {
    store::AtomicFile::write(folder + ColouringFileName(k), png);
}

std::vector<ImportedEntry> ImportedSketches::List(const std::string& folder, bool setAsideDamaged) {
    std::vector<ImportedEntry> out;
    std::error_code ec;
    const std::set<std::string> present = namesIn(folder);
    for (int k = 1; k <= kMaxImports; ++k) {
        if (!present.count(RecordFileName(k))) continue;
        const std::string record = folder + RecordFileName(k);
        std::string text;
        ImportedEntry e;
        e.nNumber = k;
        if (!readText(record, text) || !cb::fromJson(text, e.record)) {
            if (setAsideDamaged && std::filesystem::is_regular_file(std::filesystem::symlink_status(record, ec)))
                SetAside(folder, k);
            continue;
        }
        if (!std::filesystem::exists(folder + MapFileName(k), ec) ||
            !std::filesystem::exists(folder + LineFileName(k), ec))
            continue;
        out.push_back(std::move(e));
    }
    return out;
}

void ImportedSketches::SetAside(const std::string& folder, int k) {
    // The record goes last: while it stands, the number stays taken, so a failure part-way
    // leaves no file of the old picture where a new import would write.
    bool moved = false;
    for (const std::string& name : {MapFileName(k), LineFileName(k), ColouringFileName(k), HistoryFileName(k),
                                    WaitingHistoryFileName(k), RecordFileName(k)}) {
        const std::string path = folder + name;
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
        try {
            const std::string aside = store::AtomicFile::keepAside(path);
            cb::Log::error("picture " + std::to_string(k) + "'s record cannot be read: " + path + " kept aside as " +
                           aside);
            moved = true;
        } catch (const StoreError& e) {
            cb::Log::error(e.what());
            break;
        }
    }
    if (moved) cb::StorageSync::removed(folder + RecordFileName(k));
}

bool ImportedSketches::Has(const std::string& folder, int k) {
    for (const ImportedEntry& e : List(folder))
        if (e.nNumber == k) return true;
    return false;
}

int ImportedSketches::FreeNumber(const std::string& folder) {
    std::error_code ec;
    int k = 1;
    while (k <= kMaxImports && std::filesystem::exists(folder + RecordFileName(k), ec)) ++k;
    if (k > kMaxImports) return 0;
    std::filesystem::create_directories(folder, ec);
    // A removal cut short may have left the old picture's colouring or undo history; they would
    // show on (or undo into) the new picture, so the number is not taken while one stays.
    for (const std::string& name : {ColouringFileName(k), HistoryFileName(k), WaitingHistoryFileName(k)}) {
        const std::string path = folder + name;
        std::filesystem::remove(path, ec);  // no error when there is none
        if (ec) throw StoreError(path, "cannot remove " + path + " left from an earlier picture: " + ec.message());
    }
    cb::StorageSync::removed(folder + ColouringFileName(k));
    return k;
}

void ImportedSketches::WriteRecord(const std::string& folder, int k, const std::string& name) {
    const cb::DateTime t = cb::DateTime::now();
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    ImportedRecord rec{name, date};
    const std::string json = cb::toJson(rec);
    store::AtomicFile::write(folder + RecordFileName(k),
                             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
}

int ImportedSketches::RemoveLeftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (int k = 1; k <= kMaxImports; ++k)
        for (const std::string& n : {MapFileName(k), LineFileName(k), RecordFileName(k), ColouringFileName(k),
                                     HistoryFileName(k), WaitingHistoryFileName(k)})
            names.push_back(n);
    int removed = store::AtomicFile::removeLeftovers(folder, names);
    std::error_code ec;
    const std::set<std::string> present = namesIn(folder);
    for (int k = 1; k <= kMaxImports; ++k) {
        const auto there = [&present](const std::string& name) { return present.count(name) != 0; };
        if (!there(MapFileName(k)) && !there(LineFileName(k)) && !there(ColouringFileName(k)) &&
            !there(HistoryFileName(k)) && !there(WaitingHistoryFileName(k)))
            continue;
        // A record of any kind (even one that does not read, which the listing keeps aside with
        // the rest) keeps the number's files.
        if (std::filesystem::exists(std::filesystem::symlink_status(folder + RecordFileName(k), ec))) continue;
        bool any = false;
        for (const std::string& name :
             {MapFileName(k), LineFileName(k), ColouringFileName(k), HistoryFileName(k), WaitingHistoryFileName(k)}) {
            const std::string path = folder + name;
            if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) continue;
            if (std::filesystem::remove(path, ec)) {
                ++removed;
                any = true;
                cb::Log::info("removed " + path + ", left by an import that did not finish");
            }
        }
        if (any) cb::StorageSync::removed(folder + MapFileName(k));
    }
    return removed;
}

bool ImportedSketches::Remove(const std::string& folder, int k) {
    std::error_code ec;
    const bool existed = std::filesystem::remove(folder + RecordFileName(k), ec);
    std::filesystem::remove(folder + MapFileName(k), ec);
    std::filesystem::remove(folder + LineFileName(k), ec);
    std::filesystem::remove(folder + ColouringFileName(k), ec);
    std::filesystem::remove(folder + HistoryFileName(k), ec);
    std::filesystem::remove(folder + WaitingHistoryFileName(k), ec);
    cb::StorageSync::removed(folder + RecordFileName(k));
    return existed;
}
