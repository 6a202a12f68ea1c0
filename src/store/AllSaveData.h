#pragma once
// The settings record: plain data, every field public, serialised to JSON in the
// order of the fields() visitors.
#include <cstdint>

#include "core/G_Def.h"

// Local time of the last save, as separate integers.
struct SaveDate {
    int32_t nYear = 0;
    int32_t nMonth = 0;
    int32_t nDay = 0;
    int32_t nHour = 0;
    int32_t nMin = 0;
    int32_t nSec = 0;
    int32_t nMillSec = 0;

    template <class F>
    void fields(F&& f) {
        f("nYear", nYear);
        f("nMonth", nMonth);
        f("nDay", nDay);
        f("nHour", nHour);
        f("nMin", nMin);
        f("nSec", nSec);
        f("nMillSec", nMillSec);
    }
    bool operator==(const SaveDate&) const = default;
};

struct GameData_Overall {
    bool bEffectSound = false;
    bool bBGM = false;
    G_Def::LANGUAGE eLanguage = G_Def::LANGUAGE::KOREAN;

    template <class F>
    void fields(F&& f) {
        f("bEffectSound", bEffectSound);
        f("bBGM", bBGM);
        f("eLanguage", eLanguage);
    }
    bool operator==(const GameData_Overall&) const = default;
};

struct AllSaveData {
    SaveDate dtLastSave;
    GameData_Overall GameData;

    template <class F>
    void fields(F&& f) {
        f("dtLastSave", dtLastSave);
        f("GameData", GameData);
    }
    bool operator==(const AllSaveData&) const = default;
};
