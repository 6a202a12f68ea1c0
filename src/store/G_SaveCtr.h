#pragma once
// The sketch store: one MS-NRBF file per sketch (Sketch000.df .. Sketch011.df) and the
// lock file (Sketch_Lock.df) in the store folder. The data itself lives in G_Data. Also the
// settings reconciliation Load_Cloud.
//
// Writes replace their file atomically (store/AtomicFile.h) and throw StoreError when they fail;
// G_Data and the previous file are then untouched. Reads swallow every failure per file.
// Also: the non-Android store folder (the one main chose, else SaveData) is created when missing;
// a lock file with fewer than twelve flags and a sketch file with more than 64 MiB of PNG bytes
// are failed reads.
//
// Nothing in memory is lost to a failed write: a record whose write failed stays pending, Load_File
// keeps it over what the file says, and every later save (of any file) writes it again until a
// write succeeds. A file that exists but could not be read is never written over: the first save
// to it keeps it aside as <name>.unreadable-<yyyyMMdd-HHmmss> (a newer or older build may have
// written it).
//
// One running app owns the store folder: the store holds an advisory lock on its lock file
// (kFolderLockName) while it lives. Only the owner removes temporary files left by a killed save,
// so a second instance never takes the files of a first one that is still writing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "core/Sketch_Info.h"
#include "store/AllSaveData.h"
#include "store/StoreError.h"

class G_SaveCtr {
public:
    static G_SaveCtr& Instance() { return cb::Singleton<G_SaveCtr>::instance(); }
    // Tests: drops the singleton, so the next Instance() fixes its folder again (from the
    // platform kind and data path) and removes leftover temporary files, as at a new start.
    static void ResetForTest();

    // The store folder, ending in "/".
    std::string t_FilePath;

    // "Sketch" + index formatted "000" + ".df".
    static std::string SketchFileName(int index);
    static constexpr const char* kLockFileName = "Sketch_Lock.df";
    // The file whose advisory lock marks the store folder as owned by a running app.
    static constexpr const char* kFolderLockName = "Colorbook.lock";

    // Writes G_Data.arrSketch[_nIndex] to its file, and the sketch's undo history beside it
    // (HistoryCtr; a failure there is logged, not thrown), then whatever else is pending.
    // Throws StoreError for the first write that failed (std::out_of_range for an index outside
    // arrSketch); what failed stays pending.
    void SavePaper(int _nIndex);
    // Writes the whole G_Data.bLockSketch to Sketch_Lock.df, then whatever else is pending.
    // Throws StoreError as SavePaper does.
    void Save_AdOpenSketch();
    // Reads every sketch file and the lock file into G_Data; a file that fails keeps what is in
    // memory, and so does a pending record (memory is newer than its file). Always returns 1.
    int Load_File();

    // Writes every pending record. Throws StoreError for the first that failed.
    void StorePending();
    [[nodiscard]] bool HasPending() const;

    // --- a writer of its own (the play screen's colouring, written away from the frames) ------
    // Runs before every write and read of the store's files: the play screen installs what
    // finishes its writes in flight, so a file is never written by two hands at once.
    static void SetWriteBarrier(std::function<void()> barrier);
    // Passes the barrier: every write handed to that writer is finished and its result taken
    // (pausing, quitting, and any screen about to read or replace a stored colouring).
    static void WaitForWriter();
    // Makes the folder ready for a write of sketch `index`'s file (created, an unreadable file kept
    // aside) and returns the file's path. Throws StoreError.
    std::string PrepareSketchWrite(int index);
    // Sketch `index`'s file was written by another hand (true), or its write failed and the
    // record in G_Data waits to be written (false).
    void SketchWritten(int index, bool stored);

    // False when another running app holds the store folder (see kFolderLockName).
    [[nodiscard]] bool OwnsFolder() const { return ownsFolder_; }
    [[nodiscard]] bool FolderHeldByOther() const { return heldByOther_; }
    // Why the folder's lock could not be taken although no other app holds it (its lock file is
    // a folder, a symbolic link, a file that may not be opened, a folder without locks); empty
    // when it was taken or another app holds it. An app must not run on the folder then: a second
    // one could run beside it unnoticed.
    [[nodiscard]] const std::string& LockRefusal() const { return lockRefusal_; }

    // Encodes `t` into the file at `filePath`, replacing it atomically. T = Sketch_Info or
    // std::vector<bool>. Throws StoreError.
    template <class T>
    static void BinarySerialize(const T& t, const std::string& filePath);
    // Decodes the file at `filePath` as a T. Throws StoreError on any failure, a stored root
    // other than a T included. (A null root is a failure too: G_Data holds no null records.)
    template <class T>
    static T BinaryDeserialize(const std::string& filePath);

    // Settings reconciliation. Returns 1 after adopting a record as G_SaveData's m_saveData (the record object
    // itself), 2 when the two stamps are more than 5000 ms apart. Throws SaveDataError for a
    // saveString that does not parse or a stamp that is not a valid date-time, and
    // std::invalid_argument for a null _saveData_File.
    int Load_Cloud(std::shared_ptr<AllSaveData>& _saveData_File, std::shared_ptr<AllSaveData>& _saveData_Cloud);

    // --- diagnostics (tests read them) ----------------------------------------------------
    // Why each file of the last Load_File failed, one line per failed file.
    [[nodiscard]] const std::vector<std::string>& lastLoadFailures() const { return loadFailures_; }
    // Temporary files removed when this instance was created.
    [[nodiscard]] int leftoversRemoved() const { return leftoversRemoved_; }
    // Files written since this instance was created.
    [[nodiscard]] int filesWritten() const { return filesWritten_; }

private:
    friend class cb::Singleton<G_SaveCtr>;
    G_SaveCtr();
    ~G_SaveCtr();
    friend struct std::default_delete<G_SaveCtr>;
    // Creates the non-Android SaveData folder when it is missing.
    void prepareFolder();
    // Takes the folder's advisory lock when no other app holds it.
    void lockFolder();
    // File slot: 0..11 the sketches, kLockSlot the lock file.
    static constexpr size_t kLockSlot = 12;
    [[nodiscard]] std::string slotPath(size_t slot) const;
    void writeSlot(size_t slot);
    // Writes `first`, then every other pending slot; throws the first failure.
    void store(size_t first);
    // Moves an unreadable file out of the way of the first save to it.
    void keepAside(size_t slot);

    std::vector<std::string> loadFailures_;
    int leftoversRemoved_ = 0;
    int filesWritten_ = 0;
    bool pending_[kLockSlot + 1] = {};
    bool unreadable_[kLockSlot + 1] = {};
    int lockFd_ = -1;
    bool ownsFolder_ = false;
    bool heldByOther_ = false;
    std::string lockRefusal_;
};

template <>
void G_SaveCtr::BinarySerialize<Sketch_Info>(const Sketch_Info& t, const std::string& filePath);
template <>
void G_SaveCtr::BinarySerialize<std::vector<bool>>(const std::vector<bool>& t, const std::string& filePath);
template <>
Sketch_Info G_SaveCtr::BinaryDeserialize<Sketch_Info>(const std::string& filePath);
template <>
std::vector<bool> G_SaveCtr::BinaryDeserialize<std::vector<bool>>(const std::string& filePath);
