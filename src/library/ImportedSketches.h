#pragma once
// The pictures a person imported, kept in the data folder beside the store's own files. Each
// import k (1, 2, ...) is three files, each replaced atomically:
//   "Picture%03da.png"  the region map (white regions, black boundary), paper-sized
//   "Picture%03db.png"  the line art (the ink colour with the line's opacity)
//   "Picture%03d.json"  its record: {"strName": ..., "strDate": "YYYY-MM-DD HH:MM"}
//   "Picture%03dc.png"  the person's colouring, once there is one (never locked)
// and its undo history in the store's own history file for sketch number 12 + k.
// The record is written last, so an import exists only once all three files are in place; a
// crash before it leaves pictures without a record, which the next import of that number replaces.
// The twelve sketches' files are untouched by any of this.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ImportedRecord {
    std::string strName;
    std::string strDate;
    template <class F>
    void fields(F&& f) {
        f("strName", strName);
        f("strDate", strDate);
    }
};

struct ImportedEntry {
    int nNumber = 0;  // k in the file names
    ImportedRecord record;
};

class ImportedSketches {
public:
    static constexpr int kMaxImports = 99;

    static std::string MapFileName(int k);
    static std::string LineFileName(int k);
    static std::string RecordFileName(int k);
    static std::string ColouringFileName(int k);  // "Picture%03dc.png", the person's colouring
    // Its undo history (the store's history file of sketch number 12 + k) and the name that
    // history waits under while its colouring is written.
    static std::string HistoryFileName(int k);
    static std::string WaitingHistoryFileName(int k);

    // The stored colouring of import k, or nothing when it has none (or it cannot be read).
    static std::optional<std::vector<uint8_t>> ReadColouring(const std::string& folder, int k);
    // Replaces import k's colouring atomically; throws store::StoreError.
    static void WriteColouring(const std::string& folder, int k, const std::vector<uint8_t>& png);

    // The imports in `folder` (ending in '/') with a readable record and both pictures, by number.
    // With `setAsideDamaged` (only for a folder this app owns), a record that is a file but no
    // record (it cannot be read, or does not parse) is kept aside with its number's other files
    // (SetAside), so the number is free again and nothing is deleted.
    static std::vector<ImportedEntry> List(const std::string& folder, bool setAsideDamaged = false);
    // Renames import k's files (the record last) as the store keeps unreadable files aside
    // (store::AtomicFile::keepAside); a rename that fails is logged and stops the rest.
    static void SetAside(const std::string& folder, int k);
    // Whether List holds import k (what "--sketch 13.." asks to open).
    static bool Has(const std::string& folder, int k);

    // Storing an import, in the pieces ImportJob does one a step: the lowest free number (what an
    // earlier picture of it left, its colouring and undo history, removed first: throws StoreError
    // when one cannot go; 0 when every number is taken); the two pictures (store::AtomicFile, under
    // MapFileName and LineFileName); the record, which makes the import exist. A store that fails
    // on the way takes what it wrote away again with Remove.
    static int FreeNumber(const std::string& folder);
    static void WriteRecord(const std::string& folder, int k, const std::string& name);

    // Removes the temporary files a killed write of an import (its pictures, record, colouring or
    // undo history) left in `folder`, and the files of a number that has no record: an import
    // killed before it wrote its record (which comes last) leaves pictures no list ever shows.
    // Only while this app owns the folder. Returns how many went.
    static int RemoveLeftovers(const std::string& folder);

    // Removes import k's files (record first, so it disappears whole) and tells lasting storage
    // (cb::StorageSync). True when its record existed; false also when the record could not go.
    static bool Remove(const std::string& folder, int k);
};
