#include "store/G_SaveData.h"

#include <algorithm>

#include "os/DateTime.h"
#include "codecs/Json.h"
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
    // Dereferences m_saveData, so the record must not be null here.
    saveString = ToJson(*m_saveData);
}

std::string G_SaveData::ToJson(const AllSaveData& data) {
    AllSaveData copy = data;
    return cb::toJson(copy);
}

namespace {

// The deepest nesting of arrays and objects in `text`, strings skipped; stops counting past
// `limit`.
size_t nestingDepth(const std::string& text, size_t limit) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::shared_ptr<AllSaveData> G_SaveData::FromJson(const std::string& text) {
    // Limits first: nothing of a text larger or deeper than a record can be is parsed.
    if (text.size() > kMaxJsonBytes)
        throw SaveDataError("the settings JSON is " + std::to_string(text.size()) + " bytes, more than the " +
                            std::to_string(kMaxJsonBytes) + " a record can take");
    if (nestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth)
        throw SaveDataError("the settings JSON nests deeper than the " + std::to_string(kMaxJsonDepth) +
                            " levels a record can take");
    // With exceptions off, bad text comes back as a discarded value and is reported as a
    // SaveDataError below.
    const cb::Json j = cb::Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw SaveDataError("the settings JSON does not parse");
    if (j.is_null()) return nullptr;
    auto record = std::make_shared<AllSaveData>();
    std::string why;
    if (!cb::fromJson(j, *record, &why))
        throw SaveDataError("the settings JSON does not hold an AllSaveData record: " + why);
    // Compared as an integer, because an enum variable can hold a number that no enumerator names.
    const auto language = int32_t(record->GameData.eLanguage);
    if (language < int32_t(G_Def::LANGUAGE::KOREAN) || language > int32_t(G_Def::LANGUAGE::JAPAN))
        throw SaveDataError("the settings JSON does not hold an AllSaveData record: eLanguage " +
                            std::to_string(language) + " is not a language (0 to 2)");
    return record;
}
