#pragma once
// The sketch store: one MS-NRBF file per sketch (Sketch000.df .. Sketch011.df) and the
// lock file (Sketch_Lock.df) in the store folder. The data itself lives in G_Data. Also the
// settings reconciliation Load_Cloud.
//
// Writes replace their file atomically (store/AtomicFile.h) and throw StoreError when they fail;
// G_Data and the previous file are then untouched. Reads swallow every failure per file.
// The non-Android SaveData folder is created when missing; temporary files left by a killed save
// are removed when the store is created; a lock file with fewer than twelve flags and a sketch
// file with more than 64 MiB of PNG bytes are failed reads.
#include <memory>
#include <string>
#include <vector>

#include "core/Sketch_Info.h"
#include "store/AllSaveData.h"
#include "store/StoreError.h"

class G_SaveCtr {
public:
    static G_SaveCtr& Instance();
    // Tests: drops the singleton, so the next Instance() fixes its folder again (from the
    // platform kind and data path) and removes leftover temporary files, as at a new start.
    static void ResetForTest();

    // The store folder, ending in "/".
    std::string t_FilePath;

    // "Sketch" + index formatted "000" + ".df".
    static std::string SketchFileName(int index);
    static constexpr const char* kLockFileName = "Sketch_Lock.df";

    // Writes G_Data.arrSketch[_nIndex] to its file, and the sketch's undo history beside it
    // (G_HistoryCtr; a failure there is logged, not thrown). Throws StoreError (std::out_of_range
    // for an index outside arrSketch).
    void SavePaper(int _nIndex);
    // Writes the whole G_Data.bLockSketch to Sketch_Lock.df. Throws StoreError.
    void Save_AdOpenSketch();
    // Reads every sketch file and the lock file into G_Data; a file that fails keeps what is in
    // memory. Always returns 1.
    int Load_File();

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
    const std::vector<std::string>& lastLoadFailures() const { return loadFailures_; }
    // Temporary files removed when this instance was created.
    int leftoversRemoved() const { return leftoversRemoved_; }

private:
    G_SaveCtr();
    // Creates the non-Android SaveData folder when it is missing.
    void prepareFolder();

    std::vector<std::string> loadFailures_;
    int leftoversRemoved_ = 0;
};

template <>
void G_SaveCtr::BinarySerialize<Sketch_Info>(const Sketch_Info& t, const std::string& filePath);
template <>
void G_SaveCtr::BinarySerialize<std::vector<bool>>(const std::vector<bool>& t, const std::string& filePath);
template <>
Sketch_Info G_SaveCtr::BinaryDeserialize<Sketch_Info>(const std::string& filePath);
template <>
std::vector<bool> G_SaveCtr::BinaryDeserialize<std::vector<bool>>(const std::string& filePath);
