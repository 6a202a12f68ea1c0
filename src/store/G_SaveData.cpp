#include "store/G_SaveData.h"

#include "platform/DateTime.h"
#include "platform/Json.h"
#include "store/StoreError.h"

void G_SaveData::DataCopy_Save() {
    const cb::DateTime now = cb::DateTime::now();
    auto& d = m_saveData->dtLastSave;
    d.nYear = now.year;
    d.nMonth = now.month;
    d.nDay = now.day;
    d.nHour = now.hour;
    d.nMin = now.minute;
    d.nSec = now.second;
    d.nMillSec = now.millisecond;
}

void G_SaveData::SaveData() {
    DataCopy_Save();
    saveString = ToJson(*m_saveData);
}

std::string G_SaveData::ToJson(const AllSaveData& data) {
    AllSaveData copy = data;
    return cb::toJson(copy);
}

std::shared_ptr<AllSaveData> G_SaveData::FromJson(const std::string& text) {
    const cb::Json j = cb::Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw SaveDataError("the settings JSON does not parse");
    if (j.is_null()) return nullptr;
    auto record = std::make_shared<AllSaveData>();
    if (!cb::fromJson(text, *record)) throw SaveDataError("the settings JSON does not hold an AllSaveData record");
    return record;
}
