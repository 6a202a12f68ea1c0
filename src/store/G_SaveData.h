#pragma once
// The settings save data: an in-memory record of general settings stamped with the
// local date-time of its last save, and its compact JSON form `saveString`. Reconciliation with
// a second copy is G_SaveCtr::Load_Cloud.
#include <memory>
#include <optional>
#include <string>

#include "base/Singleton.h"
#include "store/AllSaveData.h"

class G_SaveData {
public:
    using AllSaveData = ::AllSaveData;
    using SaveDate = ::SaveDate;
    using GameData_Overall = ::GameData_Overall;

    static G_SaveData& Instance() { return cb::Singleton<G_SaveData>::instance(); }
    // Drops the singleton: the next Instance() creates a fresh one with initial values.
    static void ResetData() { cb::Singleton<G_SaveData>::reset(); }

    // The JSON form of m_saveData as last serialised; null until SaveData() runs.
    std::optional<std::string> saveString;
    int nLoadState = 0;
    // The current record; Load_Cloud may replace it by the very record object it adopts.
    std::shared_ptr<AllSaveData> m_saveData = std::make_shared<AllSaveData>();

    // Stamps m_saveData->dtLastSave with the current local date-time.
    void DataCopy_Save();
    // DataCopy_Save, then saveString = the compact JSON of m_saveData.
    void SaveData();
    void DataCopy_Load() {}
    void LoadData() {}

    // The compact JSON of a record, and its parse (null for the JSON literal null). Parsing
    // throws SaveDataError for text that is not JSON or does not fit an AllSaveData: larger than
    // kMaxJsonBytes or nested deeper than kMaxJsonDepth (refused before it is parsed), a number
    // outside its field's type (no wrap-around, no fractions), a language other than 0 to 2.
    static constexpr size_t kMaxJsonBytes = 4096;
    static constexpr size_t kMaxJsonDepth = 8;
    static std::string ToJson(const AllSaveData& data);
    static std::shared_ptr<AllSaveData> FromJson(const std::string& text);

private:
    friend class cb::Singleton<G_SaveData>;
    G_SaveData() = default;
};
